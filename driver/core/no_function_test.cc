#include <cstring>

#include "core_test_support.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::traceLines;
using kelpo::driver::STMT;

// These answer success with null handles, touch no output and trace nothing.
TEST(NoFunction, SucceedWithoutLooking) {
  SQLULEN row = 77;
  SQLPOINTER token = &row;
  char buffer[8] = "keep";
  SQLINTEGER length = 5;
  auto lines = traceLines(2, [&] {
    EXPECT_EQ(SQLColumns(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
    EXPECT_EQ(SQLGetTypeInfo(nullptr, SQL_ALL_TYPES), SQL_SUCCESS);
    EXPECT_EQ(SQLParamData(nullptr, &token), SQL_SUCCESS);
    EXPECT_EQ(SQLPutData(nullptr, buffer, 4), SQL_SUCCESS);
    EXPECT_EQ(SQLSpecialColumns(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), SQL_SUCCESS);
    EXPECT_EQ(SQLStatistics(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), SQL_SUCCESS);
    EXPECT_EQ(SQLTables(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
    EXPECT_EQ(SQLColumnPrivileges(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
              SQL_SUCCESS);
    EXPECT_EQ(SQLForeignKeys(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                             nullptr, 0),
              SQL_SUCCESS);
    EXPECT_EQ(SQLNativeSql(nullptr, nullptr, 0, reinterpret_cast<SQLCHAR *>(buffer), sizeof buffer,
                           &length),
              SQL_SUCCESS);
    EXPECT_EQ(SQLParamOptions(nullptr, 3, &row), SQL_SUCCESS);
    EXPECT_EQ(SQLPrimaryKeys(nullptr, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
    EXPECT_EQ(SQLProcedureColumns(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
              SQL_SUCCESS);
    EXPECT_EQ(SQLProcedures(nullptr, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
    EXPECT_EQ(SQLSetPos(nullptr, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
    EXPECT_EQ(SQLSetScrollOptions(nullptr, SQL_CONCUR_READ_ONLY, 0, 1), SQL_SUCCESS);
    EXPECT_EQ(SQLTablePrivileges(nullptr, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
  });
  EXPECT_TRUE(lines.empty());
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(row, 77u);
  EXPECT_EQ(token, &row);
}

TEST_F(CoreTest, TablesLeavesTheStatementAlone) {
  SQLHSTMT hstmt = allocStmt();
  auto *stmt = static_cast<STMT *>(hstmt);
  STMT before;
  std::memcpy(&before, stmt, sizeof before);
  EXPECT_EQ(SQLTables(hstmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
  EXPECT_EQ(std::memcmp(&before, stmt, sizeof before), 0);
}

TEST_F(CoreTest, MoreResultsHasNoFurtherResult) {
  SQLHSTMT hstmt = allocStmt();
  auto lines = traceLines(2, [&] { EXPECT_EQ(SQLMoreResults(hstmt), SQL_NO_DATA_FOUND); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "< [mSQL 2.x][SQLMoreResults] SQL_NO_DATA_FOUND");
  EXPECT_EQ(SQLMoreResults(nullptr), SQL_INVALID_HANDLE);
  EXPECT_EQ(dbcError().rc, SQL_NO_DATA_FOUND);
}

}  // namespace
