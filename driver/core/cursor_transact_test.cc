/*
 * Tests for the cursor-name calls and for SQLTransact and SQLCancel, each starting from CoreTest's
 * fresh environment with one unconnected connection. Return codes are checked together with the
 * stored state, either the STMT's cursorName or the SQLSTATE and message read back through
 * SQLError. One case also captures the trace at level 2 to check the line reporting an
 * invalid-handle return.
 */
#include <cstring>
#include <string>

#include "statement_test_support.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::readError;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::traceLines;
using kelpo::driver::STMT;

using CursorNameTest = CoreTest;

TEST_F(CursorNameTest, SetAndGet) {
  struct Case {
    const char *name;
    SQLSMALLINT length;
    SQLRETURN rc;
    // For a failing case this field holds the expected SQLSTATE instead of a stored name.
    const char *stored;  // or the SQLSTATE on failure
  } sets[] = {
      {"abcdef", 3, SQL_SUCCESS, "abc"},
      {"Zed", SQL_NTS, SQL_SUCCESS, "Zed"},
      {"SQLCUR_x", SQL_NTS, SQL_SUCCESS, "SQLCUR_x"},
      {"a23456789012345678901234567890123456", SQL_NTS, SQL_SUCCESS,
       "a234567890123456789012345678901"},
      {"1abc", SQL_NTS, SQL_ERROR, "34000"},
      {"_abc", SQL_NTS, SQL_ERROR, "34000"},
      {"abc", 0, SQL_ERROR, "34000"},
      {nullptr, SQL_NTS, SQL_ERROR, "34000"},
      {"abc", -7, SQL_ERROR, "S1090"},
  };
  for (const Case &c : sets) {
    // SCOPED_TRACE is given "null" for the null-name case so it never receives a null pointer.
    SCOPED_TRACE(c.name ? c.name : "null");
    // Each case gets its own statement, which is dropped afterwards, so a diagnostic from one case
    // cannot be read back by the next.
    SQLHSTMT stmt = allocStmt();
    ASSERT_EQ(SQLSetCursorName(stmt, c.name ? sqlText(c.name) : nullptr, c.length), c.rc);
    if (c.rc == SQL_SUCCESS) {
      EXPECT_STREQ(static_cast<STMT *>(stmt)->cursorName, c.stored);
    } else {
      EXPECT_EQ(readError(nullptr, nullptr, stmt).state, c.stored);
    }
    dropStmt(stmt);
  }

  SQLHSTMT stmt = allocStmt();
  // The name is written straight into the STMT, not through SQLSetCursorName, so the get cases
  // start from a known 16-character name.
  std::strcpy(static_cast<STMT *>(stmt)->cursorName, "SQLCUR_00005_001");
  // With max 16 the name is still truncated because its NUL would need a 17th byte. With max 0
  // nothing is written, and the length reported is 0, which is the room, not the name length.
  struct GetCase {
    SQLSMALLINT max;
    SQLRETURN rc;
    const char *text;
    SQLSMALLINT length;
  } gets[] = {
      {5, SQL_SUCCESS_WITH_INFO, "SQLC", 5},
      {16, SQL_SUCCESS_WITH_INFO, "SQLCUR_00005_00", 16},
      {17, SQL_SUCCESS, "SQLCUR_00005_001", 16},
      {0, SQL_SUCCESS_WITH_INFO, "########", 0},
  };
  for (const GetCase &c : gets) {
    SCOPED_TRACE(c.max);
    char text[32];
    // The '#' fill with a NUL at byte 8 makes an untouched buffer read back as "########".
    std::memset(text, '#', sizeof text);
    text[8] = '\0';
    SQLSMALLINT length = -1;
    EXPECT_EQ(SQLGetCursorName(stmt, reinterpret_cast<SQLCHAR *>(text), c.max, &length), c.rc);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(length, c.length);
    if (c.rc == SQL_SUCCESS_WITH_INFO) {
      // The message read back carries a bracketed vendor prefix ahead of the text that
      // SQLGetCursorName passed to warnWith.
      EXPECT_EQ(readError(nullptr, nullptr, stmt).message,
                "[mSQL 2.x][SQLGetCursorName] cursor name was truncated");
    }
  }
  char text[8];
  // A null buffer and a negative maximum both fail with S1090, before anything is written.
  EXPECT_EQ(SQLGetCursorName(stmt, nullptr, 8, nullptr), SQL_ERROR);
  EXPECT_EQ(readError(nullptr, nullptr, stmt).state, "S1090");
  EXPECT_EQ(SQLGetCursorName(stmt, reinterpret_cast<SQLCHAR *>(text), -1, nullptr), SQL_ERROR);
  EXPECT_EQ(readError(nullptr, nullptr, stmt).state, "S1090");
}

using TransactTest = CoreTest;

// With the environment alone, commit and rollback both succeed, while an unknown type 7 gives
// S1012. Any call that names the unconnected connection gives 08003, even when the environment is
// also given.
TEST_F(TransactTest, BothActionsSucceedInAutoCommit) {
  struct Case {
    bool env, dbc;
    SQLUSMALLINT type;
    SQLRETURN rc;
    const char *state;  // read back from the connection when given, else the environment
  } cases[] = {
      {true, false, SQL_COMMIT, SQL_SUCCESS, nullptr},
      {true, false, SQL_ROLLBACK, SQL_SUCCESS, nullptr},
      {true, false, 7, SQL_ERROR, "S1012"},
      {false, true, SQL_COMMIT, SQL_ERROR, "08003"},  // not connected
      {false, true, SQL_ROLLBACK, SQL_ERROR, "08003"},
      {true, true, SQL_COMMIT, SQL_ERROR, "08003"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.env) + std::to_string(c.dbc) + std::to_string(c.type));
    EXPECT_EQ(SQLTransact(c.env ? henv_ : nullptr, c.dbc ? hdbc_ : nullptr, c.type), c.rc);
    // Successful cases leave no diagnostic behind, so there is nothing to read back.
    if (c.state == nullptr) continue;
    if (c.dbc) {
      EXPECT_EQ(readError(nullptr, hdbc_, nullptr).state, c.state);
      // The error is posted on one handle only; the other handle reports SQL_NO_DATA_FOUND.
      EXPECT_EQ(readError(henv_, nullptr, nullptr).rc, SQL_NO_DATA_FOUND);
    } else {
      EXPECT_EQ(readError(henv_, nullptr, nullptr).state, c.state);
      EXPECT_EQ(readError(nullptr, hdbc_, nullptr).rc, SQL_NO_DATA_FOUND);
    }
  }
  // Level 2 traces the returns. The last captured line is the "<" return line, showing
  // SQL_INVALID_HANDLE for the call with both handles null.
  auto lines =
      traceLines(2, [&] { EXPECT_EQ(SQLTransact(nullptr, nullptr, 0), SQL_INVALID_HANDLE); });
  EXPECT_EQ(lines.back(), "< [mSQL 2.x][SQLTransact] SQL_INVALID_HANDLE");
  EXPECT_EQ(SQLCancel(nullptr), SQL_INVALID_HANDLE);
  SQLHSTMT stmt = allocStmt();
  // SQLCancel succeeds on any allocated statement, even one with nothing to cancel.
  EXPECT_EQ(SQLCancel(stmt), SQL_SUCCESS);
}

}  // namespace
