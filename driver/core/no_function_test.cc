/*
 * Checks that the entry points with no function behind them succeed on null handles and leave
 * their outputs and the trace untouched, and that SQLMoreResults reports no further result.
 */
#include <cstring>

#include "core_test_support.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::traceLines;

// These answer success with null handles, touch no output and trace nothing.
TEST(NoFunction, SucceedWithoutLooking) {
  // Each output starts at a known value, so any write by the calls shows in the checks after them.
  SQLULEN row = 77;
  SQLPOINTER token = &row;
  char buffer[8] = "keep";
  SQLINTEGER length = 5;
  auto lines = traceLines(2, [&] {
    EXPECT_EQ(SQLParamData(nullptr, &token), SQL_SUCCESS);
    EXPECT_EQ(SQLPutData(nullptr, buffer, 4), SQL_SUCCESS);
    EXPECT_EQ(SQLNativeSql(nullptr, nullptr, 0, reinterpret_cast<SQLCHAR *>(buffer), sizeof buffer,
                           &length),
              SQL_SUCCESS);
    EXPECT_EQ(SQLParamOptions(nullptr, 3, &row), SQL_SUCCESS);
    EXPECT_EQ(SQLSetPos(nullptr, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
    EXPECT_EQ(SQLSetScrollOptions(nullptr, SQL_CONCUR_READ_ONLY, 0, 1), SQL_SUCCESS);
  });
  EXPECT_TRUE(lines.empty());
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(row, 77u);
  EXPECT_EQ(token, &row);
}

TEST_F(CoreTest, MoreResultsHasNoFurtherResult) {
  SQLHSTMT hstmt = allocStmt();
  auto lines = traceLines(2, [&] { EXPECT_EQ(SQLMoreResults(hstmt), SQL_NO_DATA_FOUND); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "< [mSQL 2.x][SQLMoreResults] SQL_NO_DATA_FOUND");
  EXPECT_EQ(SQLMoreResults(nullptr), SQL_INVALID_HANDLE);
  // The null-handle call records nothing on the fixture's connection, which still has no
  // diagnostic to read.
  EXPECT_EQ(dbcError().rc, SQL_NO_DATA_FOUND);
}

}  // namespace
