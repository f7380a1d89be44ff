/*
 * Tests the name rule against path tricks, control characters and the 63-character limit, the
 * refusal message's cut to 64 characters, and the mapping between names and .db files in both
 * directions.
 */
#include "db_names.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

TEST(DatabaseNames, OnlyPlainIdentifiers) {
  for (const char *good : {"test", "Test_2", "_x", "0abc"}) {
    EXPECT_TRUE(isValidDatabaseName(good)) << good;
  }
  for (const char *bad : {"", "..", "../etc", "a/b", "a.b", "a b", "a\\b", "a\n", "-x"}) {
    EXPECT_FALSE(isValidDatabaseName(bad)) << bad;
  }
  EXPECT_TRUE(isValidDatabaseName(std::string(63, 'a')));
  EXPECT_FALSE(isValidDatabaseName(std::string(64, 'a')));
  // The NUL in the middle counts as a character and is refused like any other byte outside the
  // identifier set.
  EXPECT_FALSE(isValidDatabaseName(std::string("a\0b", 3)));
}

TEST(DatabaseNames, RefusalQuotesAtMostSixtyFourCharacters) {
  EXPECT_TRUE(checkDatabaseName("test").ok());
  kelpo::Status refused = checkDatabaseName("a/b");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), "Bad database name \"a/b\"");
  EXPECT_EQ(checkDatabaseName(std::string(100, 'x')).message(),
            "Bad database name \"" + std::string(64, 'x') + "\"");
}

TEST(DatabaseNames, FilesAndBack) {
  EXPECT_EQ(databasePath("/data", "test"), "/data/test.db");
  EXPECT_EQ(databasePath("/data/", "test"), "/data/test.db");
  EXPECT_EQ(databaseNameOfFile("test.db"), "test");
  // SQLite's side files are not databases, and a dotted name before .db is refused by the name
  // rule.
  EXPECT_EQ(databaseNameOfFile("test.db-wal"), "");
  EXPECT_EQ(databaseNameOfFile(".db"), "");
  EXPECT_EQ(databaseNameOfFile("a.b.db"), "");
}

}  // namespace
}  // namespace msqlsrv
