// Statements kept between runs: each run sees the database as it is now.
#include "statement_cache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database_files.h"
#include "session.h"
#include "sql_translate.h"
#include "temp_dir.h"
#include "text_sink.h"

namespace msqlsrv {
namespace {

using testing::answerOf;

// A new database "db" and a connection to it.
class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kelpo::Status created = createDatabase(dir_.path(), "db");
    ASSERT_TRUE(created.ok()) << created.message();
    db_ = open();
    ASSERT_NE(db_, nullptr);
  }
  // Another connection to the same database.
  std::unique_ptr<Database> open() {
    kelpo::StatusOr<std::unique_ptr<Database>> opened =
        Database::open(dir_.path(), "db", tempSpace_);
    EXPECT_TRUE(opened.ok()) << opened.message();
    return opened.ok() ? std::move(*opened) : nullptr;
  }

  kelpo::testing::TempDir dir_{"kelpo-statement-cache"};
  TempSpace tempSpace_{64 << 20, 16 << 20};
  std::unique_ptr<Database> db_;
};

TEST_F(StatementCacheTest, KeptStatementsFollowTheSchema) {
  struct Step {
    const char *query;
    const char *answer;
  } steps[] = {
      {"CREATE TABLE t (a INT)", "done 0"},
      {"INSERT INTO t VALUES (1)", "done 1"},
      {"SELECT * FROM t", "1 columns: 1;"},
      {"SELECT * FROM t WHERE a = 1", "1 columns: 1;"},
      {"INSERT INTO t VALUES (2)", "done 1"},
      {"SELECT * FROM t", "1 columns: 1; 2;"},
      {"SELECT * FROM t WHERE a = 2", "1 columns: 2;"},
      {"DROP TABLE t", "done 0"},
      {"SELECT * FROM t", "error: no such table: t"},
      {"CREATE TABLE t (a INT, b CHAR(4))", "done 0"},
      {"INSERT INTO t VALUES (3, 'x')", "done 1"},
      {"SELECT * FROM t", "2 columns: 3 x;"},
  };
  for (const Step &step : steps) EXPECT_EQ(answerOf(*db_, step.query), step.answer) << step.query;
}

// A kept statement answers, descriptions included, what a connection that
// never ran it answers: after the schema changed under the same text, with
// other literals in the same statement, and with a type taken from values.
TEST_F(StatementCacheTest, KeptStatementsDescribeWhatAFreshConnectionDescribes) {
  const char *steps[] = {
      "CREATE TABLE t (a INT NOT NULL, b CHAR(4))",
      "INSERT INTO t VALUES (1, 'x')",
      "SELECT * FROM t",
      "SELECT a, b FROM t WHERE b = 'x'",
      "SELECT a, b FROM t WHERE b = 'y'",
      "SELECT max(a), b FROM t",
      "SELECT max(a), b FROM t",
      "INSERT INTO t VALUES (2, 'y')",
      "SELECT a, b FROM t WHERE b = 'y'",
      "CREATE UNIQUE INDEX ta ON t (a)",
      "SELECT * FROM t",
      "DROP TABLE t",
      "CREATE TABLE t (a REAL, b TEXT(20), c INT)",
      "INSERT INTO t VALUES (2.5, 'long text', NULL)",
      "SELECT * FROM t",
      "SELECT a, b FROM t WHERE b = 'long text'",
      "SELECT max(a), b FROM t",
      "SELECT * FROM t",
  };
  for (const char *query : steps) {
    std::unique_ptr<Database> fresh = open();
    ASSERT_NE(fresh, nullptr);
    std::string answer = answerOf(*db_, query, true);
    if (answer.rfind("done", 0) == 0) continue;  // changes are made once, on the kept one
    EXPECT_EQ(answer, answerOf(*fresh, query, true)) << query;
  }
}

// The same query with other integers is one SQLite statement, prepared
// once, and each run answers for its own numbers; where a number is part of
// what the client sees (a result column's name, a column position) each
// text has a statement of its own.
TEST_F(StatementCacheTest, OtherNumbersReuseTheKeptStatement) {
  ASSERT_EQ(answerOf(*db_, "CREATE TABLE t (id INT, c CHAR(4))"), "done 0");
  for (const char *insert : {"INSERT INTO t VALUES (1, '1')", "INSERT INTO t VALUES (2, '2')",
                             "INSERT INTO t VALUES (3, '3')"})
    ASSERT_EQ(answerOf(*db_, insert), "done 1");
  const std::uint64_t before = db_->prepared();
  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id = 1"), "1 columns: 1;");
  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id = 3"), "1 columns: 3;");
  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id = 4"), "1 columns:");
  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id = 2"), "1 columns: 2;");
  EXPECT_EQ(db_->prepared(), before + 1);

  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id > 1 ORDER BY id DESC LIMIT 1"),
            "1 columns: 3;");
  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id > 0 ORDER BY id DESC LIMIT 2"),
            "1 columns: 3; 2;");
  EXPECT_EQ(db_->prepared(), before + 2);

  EXPECT_EQ(answerOf(*db_, "SELECT id + 1 FROM t WHERE id = 1", true),
            "1 columns: 2; [.id + 1 1 4]");
  EXPECT_EQ(answerOf(*db_, "SELECT id + 2 FROM t WHERE id = 1", true),
            "1 columns: 3; [.id + 2 1 4]");
  EXPECT_EQ(answerOf(*db_, "SELECT id, c FROM t WHERE id < 3 ORDER BY 1 DESC"),
            "2 columns: 2 2; 1 1;");
  EXPECT_EQ(answerOf(*db_, "SELECT id, c FROM t WHERE id < 3 ORDER BY 2"), "2 columns: 1 1; 2 2;");
  EXPECT_EQ(db_->prepared(), before + 6);
}

// SQLite's messages quote the numbers the client wrote, not the parameters
// they became.
TEST_F(StatementCacheTest, ErrorsQuoteTheNumbersAsWritten) {
  ASSERT_EQ(answerOf(*db_, "CREATE TABLE t (id INT)"), "done 0");
  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id = 5 6"), "error: near \"6\": syntax error");
  EXPECT_EQ(answerOf(*db_, "SELECT id FROM t WHERE id = 5 'x'"),
            "error: near \"?\": syntax error");  // strings were parameters before as well
}

}  // namespace
}  // namespace msqlsrv
