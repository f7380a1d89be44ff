#include "connection_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelpo::driver::ConnectionString;
using kelpo::driver::parseConnectionString;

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
      {"DRIVER={Kelpo};DSN=test;SERVER=x", "test", "", "", "", {"DRIVER={Kelpo}", "SERVER=x"}},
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

}  // namespace
