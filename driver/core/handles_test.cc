/*
 * Checks the handle lifecycle through the exported ODBC entry points: null handles and outputs,
 * how new records link to their owners, default cursor names, SQLFreeStmt's options and the order
 * in which records must be freed. CoreTest supplies an environment with one connection, and the
 * tests reach into the records through their struct types to set fields such as statementCount,
 * msqlSocket and connected directly, putting back the ones later steps depend on.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "core_test_support.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::readError;
using kelpo::driver::STMT;

// With no record to attach an error to, each entry point only answers SQL_INVALID_HANDLE.
TEST(AllocHandles, NullHandlesAndOutputs) {
  EXPECT_EQ(SQLAllocEnv(nullptr), SQL_INVALID_HANDLE);
  SQLHDBC dbc = nullptr;
  EXPECT_EQ(SQLAllocConnect(nullptr, &dbc), SQL_INVALID_HANDLE);
  SQLHSTMT stmt = nullptr;
  EXPECT_EQ(SQLAllocStmt(nullptr, &stmt), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLFreeStmt(nullptr, SQL_DROP), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLFreeConnect(nullptr), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLFreeEnv(nullptr), SQL_INVALID_HANDLE);
}

// A null output pointer is recorded as S1009 on the parent handle, and neither the connection
// count nor the statement count moves.
TEST_F(CoreTest, NullOutputPointersAreRecorded) {
  EXPECT_EQ(SQLAllocConnect(henv_, nullptr), SQL_ERROR);
  auto error = readError(henv_, nullptr, nullptr);
  EXPECT_EQ(error.state, "S1009");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLAllocConnect] NULL == phdbc");
  EXPECT_EQ(env()->connectionCount, 1);

  EXPECT_EQ(SQLAllocStmt(hdbc_, nullptr), SQL_ERROR);
  error = dbcError();
  EXPECT_EQ(error.state, "S1009");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLAllocStmt] NULL == phstmt");
  EXPECT_EQ(dbc()->statementCount, 0);
}

// The connection shares the environment's sqlState and the statement the connection's, compared by
// identity; socket -1 means no server yet.
TEST_F(CoreTest, NewRecordsAreWiredToTheirOwners) {
  EXPECT_EQ(dbc()->env, env());
  EXPECT_EQ(dbc()->sqlState, env()->sqlState);
  EXPECT_EQ(dbc()->msqlSocket, -1);
  EXPECT_EQ(dbc()->connected, 0);

  auto *stmt = static_cast<STMT *>(allocStmt());
  EXPECT_EQ(stmt->dbc, dbc());
  EXPECT_EQ(stmt->sqlState, env()->sqlState);
  EXPECT_EQ(stmt->msqlErrorText, dbc()->msqlErrorText);
  EXPECT_EQ(stmt->queryTemplate, nullptr);
  EXPECT_EQ(stmt->result, nullptr);
  EXPECT_EQ(dbc()->statementCount, 1);
}

// With socket -1 the first name is "SQLCUR_4294967295_001". Dropping two of three statements takes
// the count from 3 to 1, so the next statement is named 002 again.
TEST_F(CoreTest, DefaultCursorNames) {
  auto nameOf = [](SQLHSTMT stmt) { return std::string(static_cast<STMT *>(stmt)->cursorName); };
  EXPECT_EQ(nameOf(allocStmt()), "SQLCUR_4294967295_001");
  dbc()->msqlSocket = 5;
  dbc()->statementCount = 0;
  SQLHSTMT first = allocStmt();
  SQLHSTMT second = allocStmt();
  SQLHSTMT third = allocStmt();
  EXPECT_EQ(nameOf(first), "SQLCUR_00005_001");
  EXPECT_EQ(nameOf(second), "SQLCUR_00005_002");
  EXPECT_EQ(nameOf(third), "SQLCUR_00005_003");
  dropStmt(first);
  dropStmt(second);
  EXPECT_EQ(nameOf(allocStmt()), "SQLCUR_00005_002");
  // Put back to the value a connection without a server has.
  dbc()->msqlSocket = -1;
}

// statementCount is reset each round, so statementsLeft reflects only this round's statement;
// SQL_CLOSE counts down even with no cursor open, and options 4 and 65535 are refused with the
// statement left as it was.
TEST_F(CoreTest, FreeStmtOptions) {
  struct Case {
    SQLUSMALLINT option;
    SQLRETURN rc;
    int statementsLeft;  // of one allocated
    bool stillBound;     // the column binding made before
  };
  const Case cases[] = {
      {SQL_CLOSE, SQL_SUCCESS, 0, true},
      {SQL_UNBIND, SQL_SUCCESS, 1, false},
      {SQL_RESET_PARAMS, SQL_SUCCESS, 1, true},
      {4, SQL_ERROR, 1, true},
      {static_cast<SQLUSMALLINT>(-1), SQL_ERROR, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.option);
    dbc()->statementCount = 0;
    SQLHSTMT hstmt = allocStmt();
    auto *stmt = static_cast<STMT *>(hstmt);
    // A prepared text that only SQL_DROP frees; no case here drops, so it must survive every
    // option.
    stmt->queryTemplate = static_cast<char *>(std::calloc(1, 16));
    SQLLEN length = 0;
    char target[8];
    stmt->colValue[63] = target;
    stmt->colLengthPtr[63] = &length;
    stmt->colCType[63] = SQL_C_CHAR;
    stmt->colValueMax[63] = sizeof target;
    // A pending error, which every accepted option clears.
    stmt->errorMsg = "[SQLPrepare] statement already in use";
    std::memcpy(stmt->sqlState, "24000", 6);

    EXPECT_EQ(SQLFreeStmt(hstmt, c.option), c.rc);
    EXPECT_EQ(dbc()->statementCount, c.statementsLeft);
    auto error = readError(nullptr, nullptr, hstmt);
    if (c.rc == SQL_SUCCESS) {
      // SQL_NO_DATA_FOUND from the error read means no error is pending, so the accepted option
      // cleared the preset "24000".
      EXPECT_EQ(error.rc, SQL_NO_DATA_FOUND);
    } else {
      EXPECT_EQ(error.state, "S1092");
      EXPECT_EQ(error.message, "[mSQL 2.x][SQLFreeStmt] invalid fOption specified");
    }
    EXPECT_NE(stmt->queryTemplate, nullptr);  // only dropping frees the prepared text
    EXPECT_EQ(stmt->colValue[63] != nullptr, c.stillBound);
    EXPECT_EQ(stmt->colLengthPtr[63] != nullptr, c.stillBound);
    EXPECT_EQ(stmt->colValueMax[63] != 0, c.stillBound);
    stmt->colValue[63] = nullptr;  // the target goes out of scope
    stmt->colLengthPtr[63] = nullptr;
  }
}

// Close and drop each count down once: 1, then 0, then -1.
TEST_F(CoreTest, CloseThenDropCountsTwice) {
  SQLHSTMT hstmt = nullptr;
  ASSERT_EQ(SQLAllocStmt(hdbc_, &hstmt), SQL_SUCCESS);
  EXPECT_EQ(SQLFreeStmt(hstmt, SQL_CLOSE), SQL_SUCCESS);
  EXPECT_EQ(SQLFreeStmt(hstmt, SQL_DROP), SQL_SUCCESS);
  EXPECT_EQ(dbc()->statementCount, -1);
  // A count below zero does not hold up disconnecting.
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS_WITH_INFO);
}

TEST_F(CoreTest, FreeOrderIsEnforced) {
  EXPECT_EQ(SQLFreeEnv(henv_), SQL_ERROR);
  auto error = readError(henv_, nullptr, nullptr);
  EXPECT_EQ(error.state, "S1010");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLFreeEnv] connection open (close first)");

  // Set directly to reach the "connected" refusal without a server.
  dbc()->connected = 1;
  EXPECT_EQ(SQLFreeConnect(hdbc_), SQL_ERROR);
  error = dbcError();
  EXPECT_EQ(error.state, "S1010");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLFreeConnect] connected");
  EXPECT_EQ(env()->connectionCount, 1);
  dbc()->connected = 0;

  // A second connection counts too; freeing both lets the environment go.
  SQLHDBC other = nullptr;
  ASSERT_EQ(SQLAllocConnect(henv_, &other), SQL_SUCCESS);
  EXPECT_EQ(env()->connectionCount, 2);
  EXPECT_EQ(SQLFreeConnect(other), SQL_SUCCESS);
  EXPECT_EQ(env()->connectionCount, 1);
}

// Clients disconnect with statements they never dropped (pyodbc leaves a
// closed cursor behind); the connection takes them along. The sanitizer build
// reports a leak if it does not, and a double free if a dropped one stays linked.
TEST_F(CoreTest, FreeConnectReleasesStatementsLeftOnIt) {
  // One statement is prepared and so owns a text, one is dropped and must be off the list, and one
  // is closed but still linked; SQLFreeConnect must release exactly the first and third.
  SQLHSTMT kept[3] = {};
  for (SQLHSTMT &stmt : kept) ASSERT_EQ(SQLAllocStmt(hdbc_, &stmt), SQL_SUCCESS);
  ASSERT_EQ(SQLPrepare(kept[0], (SQLCHAR *)"select a from t", SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLFreeStmt(kept[1], SQL_DROP), SQL_SUCCESS);
  ASSERT_EQ(SQLFreeStmt(kept[2], SQL_CLOSE), SQL_SUCCESS);

  EXPECT_EQ(SQLFreeConnect(hdbc_), SQL_SUCCESS);
  // The connection record is gone, so the fixture's handle is cleared.
  hdbc_ = nullptr;
}

// A connection whose env link is null is treated as an invalid handle by SQLFreeConnect,
// SQLDisconnect and SQLConnect alike; the link is restored so the fixture can free the records.
TEST_F(CoreTest, ConnectionWithoutEnvironmentIsInvalid) {
  dbc()->env = nullptr;
  EXPECT_EQ(SQLFreeConnect(hdbc_), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLConnect(hdbc_, nullptr, 0, nullptr, 0, nullptr, 0), SQL_INVALID_HANDLE);
  dbc()->env = env();
}

}  // namespace
