#include "connection_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelpo::driver::ConnectionString;
using kelpo::driver::connectionValues;
using kelpo::driver::ConnectValues;
using kelpo::driver::DataSourceKeys;
using kelpo::driver::parseConnectionString;
using kelpo::driver::serverAddress;

struct ConnectionStringCase {
  std::string text;
  std::string database, host, user, password;
  std::vector<std::string> unknown;
};

TEST(ParseConnectionString, KeywordsAndValues) {
  const ConnectionStringCase cases[] = {
      {"DSN=test@dbhost;UID=joe/secret", "test", "dbhost", "joe", "secret", {}},
      {"", "", "", "", "", {}},
      {";;DSN=test;;", "test", "", "", "", {}},
      // A "." belongs to the database name here.
      {"DSN=my.db@host.example.org", "my.db", "host.example.org", "", "", {}},
      // Blanks after "=" are skipped; a blank ends a value.
      {"DSN=   test tail@x;UID= joe rest", "test", "", "joe", "", {}},
      {"DSN=test@host tail", "test", "host", "", "", {}},
      {"UID=joe/pw tail", "", "", "joe", "pw", {}},
      // A blank before "=" does not hide the keyword, one before it does.
      {"DSN =test", "test", "", "", "", {}},
      {" DSN=test", "", "", "", "", {" DSN=test"}},
      // Only the first three characters name the keyword, in capitals.
      {"DSNAME=test;UIDX=joe", "test", "", "joe", "", {}},
      {"dsn=test", "", "", "", "", {"dsn=test"}},
      {"DRIVER={Kelpo};DSN=test;HOST=x", "test", "", "", "", {"DRIVER={Kelpo}", "HOST=x"}},
      // Without "=" the keyword only empties its values.
      {"DSN=test@h;DSN", "", "", "", "", {}},
      {"UID=joe/pw;UID", "", "", "", "", {}},
      // PWD sets the password; a later UID empties it again.
      {"UID=joe;PWD=pw", "", "", "joe", "pw", {}},
      {"PWD=pw;UID=joe", "", "", "joe", "", {}},
      {"UID=joe/one;PWD=two", "", "", "joe", "two", {}},
      {"DSN=a;DSN=b@h", "b", "h", "", "", {}},
      {"DSN=a@h;DSN=b", "b", "", "", "", {}},
      {"DSN=" + std::string(70, 'd') + "@" + std::string(70, 'h') + ";UID=" + std::string(40, 'u') +
           "/" + std::string(40, 'p'),
       std::string(63, 'd'),
       std::string(63, 'h'),
       std::string(31, 'u'),
       std::string(31, 'p'),
       {}},
      {"DSN=", "", "", "", "", {}},
      {"UID=/pw", "", "", "", "pw", {}},
  };
  for (const ConnectionStringCase &c : cases) {
    SCOPED_TRACE(c.text);
    ConnectionString parsed = parseConnectionString(c.text);
    EXPECT_EQ(parsed.values.database, c.database);
    EXPECT_EQ(parsed.values.host, c.host);
    EXPECT_EQ(parsed.values.user, c.user);
    EXPECT_EQ(parsed.values.password, c.password);
    EXPECT_EQ(parsed.unknownPieces, c.unknown);
  }
}

// The keywords that name a data source's parts, and how they meet the
// data source's odbc.ini section.
TEST(ConnectionValues, SectionKeysAndKeywords) {
  const DataSourceKeys none;
  const DataSourceKeys mydb{"dbhost", "2000", "test", "joe"};
  const DataSourceKeys portOnly{std::nullopt, "2001", std::nullopt, std::nullopt};
  struct Case {
    std::string text;
    const DataSourceKeys &section;
    std::string database, address, user;
    std::vector<std::string> unknown;
  } cases[] = {
      // A section without keys: the DSN value is database ["@" host].
      {"DSN=test@dbhost", none, "test", "dbhost", "", {}},
      {"DSN=test@dbhost:2000;UID=joe", none, "test", "dbhost:2000", "joe", {}},
      // A section with keys: its name means nothing more.
      {"DSN=mydb", mydb, "test", "dbhost:2000", "joe", {}},
      {"DSN=mydb;UID=ann", mydb, "test", "dbhost:2000", "ann", {}},
      {"DSN=mydb;UID=", mydb, "test", "dbhost:2000", "joe", {}},
      {"DSN=mydb", portOnly, "", ":2001", "", {}},
      // Keywords win over the section, in any order and any case.
      {"SERVER=other;DSN=mydb", mydb, "test", "other:2000", "joe", {}},
      {"DSN=mydb;Server=other:3000", mydb, "test", "other:3000", "joe", {}},
      {"DSN=mydb;Server=other:3000;PORT=4000", mydb, "test", "other:4000", "joe", {}},
      {"DSN=mydb;port = 4000;database= prod", mydb, "prod", "dbhost:4000", "joe", {}},
      // Without a data source at all.
      {"SERVER=127.0.0.1;PORT=2000;DATABASE=test;UID=joe",
       none,
       "test",
       "127.0.0.1:2000",
       "joe",
       {}},
      {"DATABASE=test;SERVER=h:2000", none, "test", "h:2000", "", {}},
      // An empty value takes nothing away; a keyword without "=" is unknown.
      {"DSN=mydb;SERVER=;PORT=", mydb, "test", "dbhost:2000", "joe", {}},
      {"DSN=mydb;SERVER;PORTS=1;XDATABASE=x",
       mydb,
       "test",
       "dbhost:2000",
       "joe",
       {"SERVER", "PORTS=1", "XDATABASE=x"}},
      {"SERVER=" + std::string(70, 'h') + ";PORT=" + std::string(20, '9'),
       none,
       "",
       std::string(63, 'h') + ":" + std::string(15, '9'),
       "",
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ConnectionString parsed = parseConnectionString(c.text);
    ConnectValues values = connectionValues(parsed, c.section);
    EXPECT_EQ(values.database, c.database);
    EXPECT_EQ(serverAddress(values), c.address);
    EXPECT_EQ(values.user, c.user);
    EXPECT_EQ(parsed.unknownPieces, c.unknown);
  }
}

// The result limit: the keyword over the section's MaxResultMB, also for a
// section whose name is its data source text, in any case.
TEST(ConnectionValues, ResultLimitKeywordOverTheSection) {
  DataSourceKeys capped;
  capped.maxResultMB = "4";
  struct Case {
    std::string text;
    const DataSourceKeys &section;
    std::string maxResultMB;
  } cases[] = {
      {"DSN=test@h", capped, "4"},
      {"DSN=test@h;maxresultmb=9", capped, "9"},
      {"MaxResultMB = 12;DSN=test@h", DataSourceKeys{}, "12"},
      {"DSN=test@h;MAXRESULTMB=", capped, "4"},
      {"DSN=test@h", DataSourceKeys{}, ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(connectionValues(parseConnectionString(c.text), c.section).maxResultMB, c.maxResultMB)
        << c.text;
  }
  EXPECT_EQ(dataSourceValues("joe.test@h", capped).maxResultMB, "4");
}

// The DSN value names the section whole, blanks inside included.
TEST(ParseConnectionString, DataSourceNameForTheSection) {
  EXPECT_EQ(parseConnectionString("DSN= My Data ;UID=joe").dataSource, "My Data");
  EXPECT_EQ(parseConnectionString("DSN=a;DSN=b@h").dataSource, "b@h");
  EXPECT_EQ(parseConnectionString("DSN=").dataSource, std::nullopt);
  EXPECT_EQ(parseConnectionString("UID=joe").dataSource, std::nullopt);
}

}  // namespace
