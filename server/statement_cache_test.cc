// Statements kept between runs: each run sees the database as it is now.
#include "statement_cache.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database_files.h"
#include "session.h"
#include "sql_translate.h"
#include "temp_dir.h"

namespace msqlsrv {
namespace {

// What a statement answered, in one line: "error: ...", "done N", or the
// column count and the rows.
class TextSink : public ResultSink {
 public:
  std::string out;
  void error(std::string_view message) override { out = "error: " + std::string(message); }
  void done(long long count) override { out = "done " + std::to_string(count); }
  void begin(int columns) override { out = std::to_string(columns) + " columns:"; }
  bool row(const std::vector<ValueView> &values) override {
    for (const ValueView &value : values)
      out += " " + (value.null ? std::string("NULL") : std::string(value.data, value.size));
    out += ";";
    return true;
  }
  void end(const std::vector<ColumnDescription> &) override {}
};

TEST(StatementCache, KeptStatementsFollowTheSchema) {
  kelpo::testing::TempDir dir("kelpo-statement-cache");
  kelpo::Status created = createDatabase(dir.path(), "db");
  ASSERT_TRUE(created.ok()) << created.message();
  kelpo::StatusOr<std::unique_ptr<Database>> opened = Database::open(dir.path(), "db");
  ASSERT_TRUE(opened.ok()) << opened.message();
  std::unique_ptr<Database> &db = *opened;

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
  for (const Step &step : steps) {
    kelpo::StatusOr<Translation> translation = translateQuery(step.query);
    ASSERT_TRUE(translation.ok()) << step.query << ": " << translation.message();
    TextSink sink;
    db->execute(*translation, 2, sink);
    EXPECT_EQ(sink.out, step.answer) << step.query;
  }
}

}  // namespace
}  // namespace msqlsrv
