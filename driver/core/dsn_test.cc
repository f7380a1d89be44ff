#include "dsn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelpo::driver::ConnectValues;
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

}  // namespace
