// Where the driver for mSQL 1.x servers differs from the 2.x driver (the
// values of driver_profile.h): its name in traces and messages, the row
// count, the real type's code and what a query call's result means.
#include <regex>
#include <string>
#include <vector>

#include "statement_test_support.h"

namespace {

using kelpo::core_testing::column;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::core_testing::traceLines;
using kelpo::testing::FakeRow;
using kelpo::testing::resultSetReply;
using kelpo::testing::sendPacket;

using Msql1DriverTest = StatementTest;

// Under the 1.x profile a query call's reply is no row count, so statements without a result set
// report 0 rows and SQLRowCount traces no value line for them; only a SELECT's result set gives a
// count.
TEST_F(Msql1DriverTest, RowCountIsOnlyEverTheRowsOfAResultSet) {
  std::vector<FakeRow> five;
  // Five one-column rows "0" to "4", so the SELECT case expects a count of 5.
  for (int i = 0; i < 5; ++i) five.push_back({std::to_string(i)});
  // One queued reply per case, in order; the DELETE's reply carries a number that still leaves the
  // row count at 0.
  connect({{sendPacket("1:\n")}, {sendPacket("7\n")}, resultSetReply({column("n", 1, 4)}, five)});
  SQLHSTMT stmt = allocStmt();
  struct Case {
    const char *sql;
    SQLLEN rows;
    std::vector<std::string> valueLines;  // "o" lines of SQLRowCount
  } cases[] = {
      {"INSERT INTO t VALUES (1)", 0, {}},
      {"DELETE FROM t", 0, {}},  // whatever the server counted
      {"SELECT n FROM t", 5, {"o [mSQL 1.x][SQLRowCount] rows    = 5"}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(SQLExecDirect(stmt, sqlText(c.sql), SQL_NTS), SQL_SUCCESS) << c.sql;
    // Starts at -1, so a call that leaves rows untouched shows as a mismatch, even in the cases
    // that expect 0.
    SQLLEN rows = -1;
    std::vector<std::string> values;
    // Keeps only the lines starting with "o" and ignores the call's other trace lines.
    for (const std::string &line :
         traceLines(2, [&] { EXPECT_EQ(SQLRowCount(stmt, &rows), SQL_SUCCESS); }))
      if (line[0] == 'o') values.push_back(line);
    EXPECT_EQ(rows, c.rows) << c.sql;
    EXPECT_EQ(values, c.valueLines) << c.sql;
    // Closing the cursor lets the same statement handle run the next case.
    ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  }
}

// Types are given by code: under the 1.x profile kRealFieldType is 3, so "price" maps to
// SQL_DOUBLE and "odd", with code 4, has no known type.
TEST_F(Msql1DriverTest, CodeThreeIsTheRealTypeAndCodeFourIsUnknown) {
  connect({resultSetReply({column("price", 3, 8), column("odd", 4, 8)}, {FakeRow{"1.5", "x"}})});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLExecDirect(stmt, sqlText("SELECT price, odd FROM t"), SQL_NTS), SQL_SUCCESS);

  SQLSMALLINT type = -1;
  SQLULEN precision = 0;
  std::vector<std::string> lines = traceLines(2, [&] {
    EXPECT_EQ(SQLDescribeCol(stmt, 1, nullptr, 0, nullptr, &type, &precision, nullptr, nullptr),
              SQL_SUCCESS);
  });
  // The real column reports SQL_DOUBLE with precision 16, and further down REAL as its type name.
  EXPECT_EQ(type, SQL_DOUBLE);
  EXPECT_EQ(precision, 16u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "o [mSQL 1.x][SQLDescribeCol] SQL_DOUBLE"),
            lines.end());
  char name[32] = "";
  ASSERT_EQ(SQLColAttributes(stmt, 1, SQL_COLUMN_TYPE_NAME, name, sizeof name, nullptr, nullptr),
            SQL_SUCCESS);
  EXPECT_STREQ(name, "REAL");

  // Asking the unknown column's type fails with S1097, but a call that asks only its precision
  // succeeds and reports 0.
  EXPECT_EQ(SQLDescribeCol(stmt, 2, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr),
            SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1097");
  EXPECT_EQ(SQLDescribeCol(stmt, 2, nullptr, 0, nullptr, nullptr, &precision, nullptr, nullptr),
            SQL_SUCCESS);
  EXPECT_EQ(precision, 0u);

  float value = 0;
  char text[32];
  lines = traceLines(2, [&] {
    EXPECT_EQ(SQLBindCol(stmt, 1, SQL_C_FLOAT, &value, 0, nullptr), SQL_SUCCESS);
    // This bind's return value is not checked; only its trace line naming SQL_UNKNOWN matters.
    SQLBindCol(stmt, 2, SQL_C_CHAR, text, sizeof text, nullptr);
  });
  std::vector<std::string> typeLines;
  for (const std::string &line : lines)
    if (line.find("SQL data type") != std::string::npos) typeLines.push_back(line);
  EXPECT_EQ(typeLines,
            (std::vector<std::string>{"+ [mSQL 1.x][SQLBindCol] SQL data type = SQL_DOUBLE",
                                      "+ [mSQL 1.x][SQLBindCol] SQL data type = SQL_UNKNOWN"}));
  // The fetched "1.5" reaches the float buffer through the real column's binding.
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_FLOAT_EQ(value, 1.5f);
}

// The message names SQLExecute although SQLExecDirect was called, and puts the server's text in
// parentheses after the driver's own words.
TEST_F(Msql1DriverTest, TraceAndMessagesCarryThe1xName) {
  std::vector<std::string> lines = traceLines(2, [&] {
    connect({{sendPacket("-1:No such table\n")}});
    SQLHSTMT stmt = allocStmt();
    EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT * FROM gone"), SQL_NTS), SQL_ERROR);
    EXPECT_EQ(stmtError(stmt).message, "[mSQL 1.x][SQLExecute] cannot execute (No such table)");
  });
  // Keeps the loop below from passing with nothing to check.
  ASSERT_FALSE(lines.empty());
  // A marker (space, "+", "o", ">", "!" or "<"), a space, then the bracketed 1.x driver name.
  const std::regex tagged(R"([ +o>!<] \[mSQL 1\.x\].*)");
  for (const std::string &line : lines) EXPECT_TRUE(std::regex_match(line, tagged)) << line;
}

}  // namespace
