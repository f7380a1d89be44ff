#include "dsn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelpo::driver::ConnectValues;
using kelpo::driver::DataSourceKeys;
using kelpo::driver::dataSourceValues;
using kelpo::driver::serverAddress;
using kelpo::driver::splitDataSourceName;

struct DsnCase {
  std::string name;
  std::string user, database, host;
};

TEST(SplitDataSourceName, PartsByDotAndAt) {
  const std::string longUser(40, 'u'), longDb(70, 'd'), longHost(70, 'h');
  const DsnCase cases[] = {
      {"joe.test@dbhost", "joe", "test", "dbhost"},
      {"test@dbhost", "", "test", "dbhost"},
      {"test", "", "test", ""},
      {"", "", "", ""},
      {"joe.test", "joe", "test", ""},
      {".test@", "", "test", ""},
      // A host with dots needs the user part: the first "." ends the user.
      {"test@db.example.org", "test@db", "example.org", ""},
      {"joe.test@db.example.org", "joe", "test", "db.example.org"},
      // The first "@" after the user part ends the database.
      {"joe.a@b@c", "joe", "a", "b@c"},
      {longUser + "." + longDb + "@" + longHost, std::string(31, 'u'), std::string(63, 'd'),
       std::string(63, 'h')},
  };
  for (const DsnCase &c : cases) {
    SCOPED_TRACE(c.name);
    ConnectValues values = splitDataSourceName(c.name);
    EXPECT_EQ(values.user, c.user);
    EXPECT_EQ(values.database, c.database);
    EXPECT_EQ(values.host, c.host);
    EXPECT_EQ(values.password, "");
  }
}

// A section with any of the four keys is read by its keys; without them its
// name keeps its meaning.
TEST(DataSourceValues, KeysOrName) {
  struct Case {
    std::string name;
    DataSourceKeys keys;
    std::string user, database, address;
  } cases[] = {
      {"joe.test@dbhost", {}, "joe", "test", "dbhost"},
      {"joe.test@dbhost:2000", {}, "joe", "test", "dbhost:2000"},
      {"mydb", {"dbhost", "2000", "test", "joe"}, "joe", "test", "dbhost:2000"},
      {"joe.test@dbhost", {std::nullopt, "2000", std::nullopt, std::nullopt}, "", "", ":2000"},
      {"mydb", {"dbhost:2001", std::nullopt, "test", std::nullopt}, "", "test", "dbhost:2001"},
      // The Port key wins over a port written with the server.
      {"mydb", {"dbhost:2001", "2002", "test", std::nullopt}, "", "test", "dbhost:2002"},
      {"mydb",
       {std::string(70, 'h'), std::nullopt, std::string(70, 'd'), std::string(40, 'u')},
       std::string(31, 'u'),
       std::string(63, 'd'),
       std::string(63, 'h')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ConnectValues values = dataSourceValues(c.name, c.keys);
    EXPECT_EQ(values.user, c.user);
    EXPECT_EQ(values.database, c.database);
    EXPECT_EQ(serverAddress(values), c.address);
  }
}

}  // namespace
