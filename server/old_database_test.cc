// Database files written before columns were typed: their tables have no
// checks, and they keep working as they did; tables made now are checked.
#include <sqlite3.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "database_files.h"
#include "session.h"
#include "temp_dir.h"
#include "text_sink.h"

namespace msqlsrv {
namespace {

using testing::answerOf;

TEST(OldDatabase, TablesWithoutChecksKeepWorking) {
  kelpo::testing::TempDir dir("kelpo-old-database");
  TempSpace tempSpace(64 << 20, 16 << 20);
  ASSERT_TRUE(createDatabase(dir.path(), "old").ok());
  {
    // The table as an earlier msqlsrv made it, with the values it let in.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + "/old.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE t (i INT, r REAL, c CHAR(3));"
                           "INSERT INTO t VALUES (1, 'abc', 'too long');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  kelpo::StatusOr<std::unique_ptr<Database>> opened = Database::open(dir.path(), "old", tempSpace);
  ASSERT_TRUE(opened.ok()) << opened.message();
  Database &db = **opened;

  const struct Step {
    const char *query;
    const char *answer;
  } steps[] = {
      {"SELECT i, r, c FROM t", "3 columns: 1 abc too long;"},
      {"INSERT INTO t VALUES (2, 0.1, 'ok')", "done 1"},
      {"INSERT INTO t VALUES (3, 'xyz', 'still long')", "done 1"},
      {"UPDATE t SET c = 'abcd' WHERE i = 2", "done 1"},
      {"SELECT r, c FROM t WHERE i = 2", "2 columns: 0.1 abcd;"},
      // A table made now in the same file is checked.
      {"CREATE TABLE n (r REAL, c CHAR(3))", "done 0"},
      {"INSERT INTO n VALUES ('abc', 'x')", "error: Invalid value for column \"r\" (REAL)"},
      {"INSERT INTO n VALUES (1, 'abcd')", "error: Value too long for column \"c\" (CHAR(3))"},
      // Converting an old table: copy its rows into a new one; a value
      // that does not fit is named.
      {"INSERT INTO n SELECT r, c FROM t WHERE i = 1",
       "error: Invalid value for column \"r\" (REAL)"},
      {"INSERT INTO n SELECT r, substr(c, 1, 3) FROM t WHERE i = 2", "done 1"},
      {"SELECT r, c FROM n", "2 columns: 0.1 abc;"},
  };
  for (const Step &step : steps) EXPECT_EQ(answerOf(db, step.query), step.answer) << step.query;
}

}  // namespace
}  // namespace msqlsrv
