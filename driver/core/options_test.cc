/*
 * These tests drive the exported option and attribute entry points through a connected test
 * fixture. Each case sets an option, checks the return code and the SQLSTATE of the diagnostic,
 * and then reads the option back. Cases within a table run in order on one handle, so a refused
 * set is checked against the value left by an earlier case. Read-back buffers are prefilled with
 * 0xAA bytes, so the tests can see how many bytes a call wrote. The last tests fix the exact trace
 * lines and show that SQL_MAX_ROWS stops SQLFetch.
 */
#include <string>

#include "statement_test_support.h"

namespace {

using kelpo::core_testing::Diagnostic;
using kelpo::core_testing::readError;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::core_testing::tracedPointer;
using kelpo::core_testing::traceLines;

constexpr SQLRETURN kInfo = SQL_SUCCESS_WITH_INFO;

// An option, the value asked for, the outcome, and the value read back
// afterwards (for a failure: the SQLSTATE).
struct SetCase {
  // The option is passed to both the set and the get call.
  SQLUSMALLINT option;
  SQLULEN value;
  SQLRETURN rc;
  // When present, the state is compared with the diagnostic left by the set call.
  const char *state;  // null for SQL_SUCCESS
  // The value read back after the set, whatever its outcome: the kept value after a substitution,
  // and the earlier value after a refusal.
  SQLULEN readBack;
};

// Labels each case for SCOPED_TRACE; SQL_AUTOCOMMIT set to 0 becomes "102=0".
std::string caseName(const SetCase &c) {
  return std::to_string(c.option) + "=" + std::to_string(c.value);
}

using OptionsTest = StatementTest;

// The isolation cases expect 0 because that is what defaultIsolation gives this fixture. The value
// 3 is not one of the four isolation levels, so it is refused rather than replaced.
TEST_F(OptionsTest, ConnectionOptions) {
  const SetCase cases[] = {
      {SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON, SQL_SUCCESS, nullptr, SQL_AUTOCOMMIT_ON},
      // Manual commit cannot be had: the driver says so and stays in auto-commit.
      {SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, kInfo, "01S02", SQL_AUTOCOMMIT_ON},
      {SQL_AUTOCOMMIT, 7, SQL_ERROR, "S1009", SQL_AUTOCOMMIT_ON},
      {SQL_ACCESS_MODE, SQL_MODE_READ_ONLY, SQL_SUCCESS, nullptr, SQL_MODE_READ_ONLY},
      {SQL_ACCESS_MODE, SQL_MODE_READ_WRITE, SQL_SUCCESS, nullptr, SQL_MODE_READ_WRITE},
      {SQL_ACCESS_MODE, 2, SQL_ERROR, "S1009", SQL_MODE_READ_WRITE},
      // Seconds the connect may take; 0 is no limit.
      {SQL_LOGIN_TIMEOUT, 0, SQL_SUCCESS, nullptr, 0},
      {SQL_LOGIN_TIMEOUT, 5, SQL_SUCCESS, nullptr, 5},
      {SQL_TXN_ISOLATION, SQL_TXN_SERIALIZABLE, kInfo, "01S02", 0},
      {SQL_TXN_ISOLATION, SQL_TXN_READ_COMMITTED, kInfo, "01S02", 0},
      {SQL_TXN_ISOLATION, 3, SQL_ERROR, "S1009", 0},
      {SQL_QUIET_MODE, 0x1234, SQL_SUCCESS, nullptr, 0x1234},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(caseName(c));
    // The access mode case with 2 is checked against SQL_MODE_READ_WRITE because the case before
    // it left that value.
    EXPECT_EQ(SQLSetConnectOption(hdbc_, c.option, c.value), c.rc);
    if (c.state != nullptr) {
      EXPECT_EQ(dbcError().state, c.state);
    }
    // The pattern stays in every byte the get call does not write.
    SQLULEN value = 0xAAAAAAAAAAAAAAAAu;
    ASSERT_EQ(SQLGetConnectOption(hdbc_, c.option, &value), SQL_SUCCESS);
    // Only the quiet mode is as wide as a pointer; the rest are 32 bits.
    if (c.option == SQL_QUIET_MODE) {
      EXPECT_EQ(value, c.readBack);
    } else {
      // On the 32-bit options only the low half may change; the upper half must still hold the
      // pattern.
      EXPECT_EQ(value & 0xFFFFFFFFu, c.readBack);
      EXPECT_EQ(value >> 32, 0xAAAAAAAAu);
    }
  }
}

// Options the rules know but cannot keep answer S1C00, and options they do not know, such as 999
// and 1209, answer S1092. Set and get give the same state.
TEST_F(OptionsTest, ConnectionOptionsTheDriverCannotKeep) {
  const struct {
    SQLUSMALLINT option;
    const char *state;
  } cases[] = {
      {SQL_PACKET_SIZE, "S1C00"},
      {SQL_CURRENT_QUALIFIER, "S1C00"},
      {SQL_TRANSLATE_DLL, "S1C00"},
      {SQL_ODBC_CURSORS, "S1C00"},
      {999, "S1092"},
      {1209, "S1092"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(SQLSetConnectOption(hdbc_, c.option, 1), SQL_ERROR);
    Diagnostic error = dbcError();
    EXPECT_EQ(error.state, c.state);
    SQLULEN value = 0;
    EXPECT_EQ(SQLGetConnectOption(hdbc_, c.option, &value), SQL_ERROR);
    EXPECT_EQ(dbcError().state, c.state);
  }
  EXPECT_EQ(SQLSetConnectOption(hdbc_, SQL_PACKET_SIZE, 1), SQL_ERROR);
  // The message carries the name of the entry point that was called.
  EXPECT_EQ(dbcError().message, "[mSQL 2.x][SQLSetConnectOption] driver not capable");
  // A null destination is refused with S1009, even for an option that can be read.
  EXPECT_EQ(SQLGetConnectOption(hdbc_, SQL_AUTOCOMMIT, nullptr), SQL_ERROR);
  EXPECT_EQ(dbcError().state, "S1009");
  // Statement options are read from the statement.
  SQLULEN value = 0;
  // SQL_MAX_ROWS can be set on the connection but cannot be read there.
  EXPECT_EQ(SQLGetConnectOption(hdbc_, SQL_MAX_ROWS, &value), SQL_ERROR);
  EXPECT_EQ(dbcError().state, "S1092");
  // A null handle returns SQL_INVALID_HANDLE, with no diagnostic to check.
  EXPECT_EQ(SQLSetConnectOption(nullptr, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLGetConnectOption(nullptr, SQL_AUTOCOMMIT, &value), SQL_INVALID_HANDLE);
}

// Every case here is set and read on the same statement; the read-back buffer starts at 0, so
// width is not checked.
TEST_F(OptionsTest, StatementOptions) {
  const SetCase cases[] = {
      {SQL_MAX_ROWS, 5, SQL_SUCCESS, nullptr, 5},
      {SQL_MAX_ROWS, 0, SQL_SUCCESS, nullptr, 0},
      {SQL_QUERY_TIMEOUT, 10, SQL_SUCCESS, nullptr, 10},
      {SQL_QUERY_TIMEOUT, 0, SQL_SUCCESS, nullptr, 0},
      {SQL_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY, SQL_SUCCESS, nullptr, SQL_CURSOR_FORWARD_ONLY},
      {SQL_CURSOR_TYPE, SQL_CURSOR_STATIC, kInfo, "01S02", SQL_CURSOR_FORWARD_ONLY},
      {SQL_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN, kInfo, "01S02", SQL_CURSOR_FORWARD_ONLY},
      {SQL_CURSOR_TYPE, 9, SQL_ERROR, "S1009", SQL_CURSOR_FORWARD_ONLY},
      {SQL_CONCURRENCY, SQL_CONCUR_READ_ONLY, SQL_SUCCESS, nullptr, SQL_CONCUR_READ_ONLY},
      {SQL_CONCURRENCY, SQL_CONCUR_LOCK, kInfo, "01S02", SQL_CONCUR_READ_ONLY},
      {SQL_CONCURRENCY, 0, SQL_ERROR, "S1009", SQL_CONCUR_READ_ONLY},
      {SQL_ROWSET_SIZE, 1, SQL_SUCCESS, nullptr, 1},
      {SQL_ROWSET_SIZE, 50, kInfo, "01S02", 1},
      {SQL_ROWSET_SIZE, 0, SQL_ERROR, "S1009", 1},
      {SQL_KEYSET_SIZE, 10, kInfo, "01S02", 0},
      {SQL_MAX_LENGTH, 100, kInfo, "01S02", 0},
      {SQL_NOSCAN, SQL_NOSCAN_OFF, kInfo, "01S02", SQL_NOSCAN_ON},
      {SQL_RETRIEVE_DATA, SQL_RD_OFF, kInfo, "01S02", SQL_RD_ON},
      {SQL_ASYNC_ENABLE, SQL_ASYNC_ENABLE_ON, SQL_ERROR, "S1C00", SQL_ASYNC_ENABLE_OFF},
      {SQL_BIND_TYPE, 24, SQL_ERROR, "S1C00", SQL_BIND_BY_COLUMN},
      {SQL_USE_BOOKMARKS, SQL_UB_ON, SQL_ERROR, "S1C00", SQL_UB_OFF},
  };
  SQLHSTMT stmt = allocStmt();
  for (const SetCase &c : cases) {
    SCOPED_TRACE(caseName(c));
    EXPECT_EQ(SQLSetStmtOption(stmt, c.option, c.value), c.rc);
    if (c.state != nullptr) {
      EXPECT_EQ(readError(nullptr, nullptr, stmt).state, c.state);
    }
    SQLULEN value = 0;
    ASSERT_EQ(SQLGetStmtOption(stmt, c.option, &value), SQL_SUCCESS);
    EXPECT_EQ(value, c.readBack);
  }
  // SQL_GET_BOOKMARK and SQL_ROW_NUMBER are refused on set but treated differently on read: the
  // first with S1C00, while the second succeeds. Option 15 and the connection option
  // SQL_ACCESS_MODE have no case in either switch.
  const struct {
    SQLUSMALLINT option;
    const char *setState, *getState;
  } refused[] = {
      {SQL_SIMULATE_CURSOR, "S1C00", "S1C00"}, {SQL_GET_BOOKMARK, "S1092", "S1C00"},
      {SQL_ROW_NUMBER, "S1092", nullptr},      {15, "S1092", "S1092"},
      {SQL_ACCESS_MODE, "S1092", "S1092"},  // a connection option
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(SQLSetStmtOption(stmt, c.option, 1), SQL_ERROR);
    EXPECT_EQ(readError(nullptr, nullptr, stmt).state, c.setState);
    SQLULEN value = 0;
    // A null getState means reading succeeds.
    EXPECT_EQ(SQLGetStmtOption(stmt, c.option, &value), c.getState ? SQL_ERROR : SQL_SUCCESS);
    if (c.getState) {
      EXPECT_EQ(readError(nullptr, nullptr, stmt).state, c.getState);
    }
  }
  EXPECT_EQ(SQLSetStmtOption(stmt, SQL_CURSOR_TYPE, SQL_CURSOR_STATIC), kInfo);
  EXPECT_EQ(readError(nullptr, nullptr, stmt).message,
            "[mSQL 2.x][SQLSetStmtOption] option value changed");
  // With a null handle, the handle is checked before the null destination, so the answer is
  // SQL_INVALID_HANDLE and not S1009.
  EXPECT_EQ(SQLSetStmtOption(nullptr, SQL_MAX_ROWS, 1), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLGetStmtOption(nullptr, SQL_MAX_ROWS, nullptr), SQL_INVALID_HANDLE);
}

// The ODBC 3 attribute calls, which unixODBC's wide calls need, answer as
// the statement options do; values read back are as wide as SQLULEN.
TEST_F(OptionsTest, StatementAttributes) {
  const struct {
    SQLINTEGER attribute;
    SQLULEN value;
    SQLRETURN rc;
    const char *state;  // null for SQL_SUCCESS
    SQLULEN readBack;   // for a refused attribute: ignored, reading is refused too
  } cases[] = {
      {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, kInfo, "01S02", SQL_CURSOR_FORWARD_ONLY},
      {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY, SQL_SUCCESS, nullptr,
       SQL_CURSOR_FORWARD_ONLY},
      {SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, kInfo, "01S02", SQL_CONCUR_READ_ONLY},
      {SQL_ATTR_MAX_ROWS, 7, SQL_SUCCESS, nullptr, 7},
      {SQL_ATTR_QUERY_TIMEOUT, 0, SQL_SUCCESS, nullptr, 0},
      // The row array is the rowset: one row.
      {SQL_ATTR_ROW_ARRAY_SIZE, 100, kInfo, "01S02", 1},
      {SQL_ATTR_ROW_ARRAY_SIZE, 1, SQL_SUCCESS, nullptr, 1},
      {SQL_ATTR_USE_BOOKMARKS, SQL_UB_ON, SQL_ERROR, "S1C00", SQL_UB_OFF},
      // No statement option stands for these; the cursor only goes forward.
      {SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE, kInfo, "01S02", SQL_NONSCROLLABLE},
      {SQL_ATTR_CURSOR_SCROLLABLE, SQL_NONSCROLLABLE, SQL_SUCCESS, nullptr, SQL_NONSCROLLABLE},
      {SQL_ATTR_CURSOR_SENSITIVITY, SQL_INSENSITIVE, SQL_ERROR, "S1092", 0},
      {SQL_ATTR_METADATA_ID, SQL_TRUE, SQL_ERROR, "S1092", 0},
      {SQL_ATTR_APP_ROW_DESC, 0, SQL_ERROR, "S1092", 0},
      {SQL_ATTR_ROW_STATUS_PTR, 0, SQL_ERROR, "S1092", 0},
  };
  SQLHSTMT stmt = allocStmt();
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.attribute) + "=" + std::to_string(c.value));
    // The value is passed inside the pointer with length 0, the same way an ODBC 3 application
    // passes a number.
    EXPECT_EQ(SQLSetStmtAttr(stmt, c.attribute, reinterpret_cast<SQLPOINTER>(c.value), 0), c.rc);
    if (c.state != nullptr) {
      EXPECT_EQ(readError(nullptr, nullptr, stmt).state, c.state);
    }
    SQLULEN value = 0xAAAAAAAAAAAAAAAAu;
    SQLINTEGER length = -1;
    // The state is looked at only on an error, where each case has one; a refused attribute is
    // refused on read as well, so its readBack is never used.
    if (c.rc == SQL_ERROR && std::string(c.state) == "S1092") {
      EXPECT_EQ(SQLGetStmtAttr(stmt, c.attribute, &value, sizeof value, &length), SQL_ERROR);
      EXPECT_EQ(readError(nullptr, nullptr, stmt).state, "S1092");
      continue;
    }
    // The buffer length is sizeof(SQLULEN), which is neither 32-bit marker, so every value comes
    // back wide.
    ASSERT_EQ(SQLGetStmtAttr(stmt, c.attribute, &value, sizeof value, &length), SQL_SUCCESS);
    EXPECT_EQ(value, c.readBack);
    EXPECT_EQ(length, static_cast<SQLINTEGER>(sizeof(SQLULEN)));
  }
  // The same statement option, whichever call set it.
  SQLULEN maxRows = 0;
  // The value 7 set through SQL_ATTR_MAX_ROWS is read back through the statement option.
  ASSERT_EQ(SQLGetStmtOption(stmt, SQL_MAX_ROWS, &maxRows), SQL_SUCCESS);
  EXPECT_EQ(maxRows, 7u);
  // Passing SQL_IS_UINTEGER on a set changes nothing; the message still names SQLSetStmtAttr.
  EXPECT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE,
                           reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), SQL_IS_UINTEGER),
            kInfo);
  EXPECT_EQ(readError(nullptr, nullptr, stmt).message,
            "[mSQL 2.x][SQLSetStmtAttr] option value changed");
  // A buffer said to hold a 32-bit integer gets 32 bits.
  SQLULEN narrow = 0xAAAAAAAAAAAAAAAAu;
  SQLINTEGER length = 0;
  // Both attributes are read into the same buffer. SQL_ATTR_MAX_ROWS comes last, so the low half
  // ends up holding 7 while the pattern stays in the upper half.
  for (SQLINTEGER attribute : {SQL_ATTR_CURSOR_SCROLLABLE, SQL_ATTR_MAX_ROWS}) {
    SCOPED_TRACE(attribute);
    ASSERT_EQ(SQLGetStmtAttr(stmt, attribute, &narrow, SQL_IS_INTEGER, &length), SQL_SUCCESS);
    EXPECT_EQ(narrow >> 32, 0xAAAAAAAAu);
    EXPECT_EQ(length, static_cast<SQLINTEGER>(sizeof(SQLUINTEGER)));
  }
  EXPECT_EQ(narrow & 0xFFFFFFFFu, 7u);
  // A null buffer is refused with S1009 before any length is written.
  EXPECT_EQ(SQLGetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, nullptr, 0, nullptr), SQL_ERROR);
  EXPECT_EQ(readError(nullptr, nullptr, stmt).state, "S1009");
  // Null handles are rejected before the pointer or length is looked at.
  EXPECT_EQ(SQLSetStmtAttr(nullptr, SQL_ATTR_MAX_ROWS, nullptr, 0), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLGetStmtAttr(nullptr, SQL_ATTR_MAX_ROWS, nullptr, 0, nullptr), SQL_INVALID_HANDLE);
}

TEST_F(OptionsTest, Trace) {
  SQLULEN value = 0;
  // A vParam of 0 is SQL_AUTOCOMMIT_OFF. It is replaced with a warning, and the read that follows
  // traces 1, which is auto-commit on.
  auto lines = traceLines(2, [&] {
    SQLSetConnectOption(hdbc_, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
    SQLGetConnectOption(hdbc_, SQL_AUTOCOMMIT, &value);
  });
  const std::string dbc = tracedPointer(hdbc_);
  // The argument lines are indented to start under the handle name, and the option is padded to
  // five places.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  [mSQL 2.x][SQLSetConnectOption] lpdbc   = " + dbc,
                       "  [mSQL 2.x]                      fOption =   102",
                       "  [mSQL 2.x]                      vParam  = 0",
                       "> [mSQL 2.x][SQLSetConnectOption] option value changed",
                       "< [mSQL 2.x][SQLSetConnectOption] SQL_SUCCESS_WITH_INFO (01S02)",
                       "  [mSQL 2.x][SQLGetConnectOption] lpdbc   = " + dbc,
                       "  [mSQL 2.x]                      fOption =   102",
                       "  [mSQL 2.x]                      pvParam = " + tracedPointer(&value),
                       "o [mSQL 2.x][SQLGetConnectOption] option 102 = 1",
                       "< [mSQL 2.x][SQLGetConnectOption] SQL_SUCCESS",
                   }));
}

// SQL_MAX_ROWS ends the rows SQLFetch hands out; set on the connection it
// holds for the statements there are and those allocated later.
TEST_F(OptionsTest, MaxRowsLimitsFetching) {
  using kelpo::testing::FakeRow;
  using kelpo::testing::resultSetReply;
  // There are three replies, one per execution: the early statement, the late statement, and the
  // early statement run again.
  kelpo::testing::FakeScript threeRows = resultSetReply({kelpo::core_testing::column("a", 1, 4)},
                                                        {FakeRow{"1"}, FakeRow{"2"}, FakeRow{"3"}});
  connect({threeRows, threeRows, threeRows});
  SQLHSTMT early = allocStmt();
  // The limit is set on the connection after `early` is allocated and before `late` is, so it has
  // to reach both ways.
  ASSERT_EQ(SQLSetConnectOption(hdbc_, SQL_MAX_ROWS, 2), SQL_SUCCESS);
  SQLHSTMT late = allocStmt();
  for (SQLHSTMT stmt : {early, late}) {
    ASSERT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_SUCCESS);
    SQLULEN row = 9;
    // Each fetch advances the row number; the fetch after the second row ends with no data, even
    // though the reply holds three rows.
    for (SQLULEN expected = 1; expected <= 2; ++expected) {
      ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
      ASSERT_EQ(SQLGetStmtOption(stmt, SQL_ROW_NUMBER, &row), SQL_SUCCESS);
      EXPECT_EQ(row, expected);
    }
    EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA_FOUND);
  }
  // A new execution starts counting again; 0 lifts the limit.
  ASSERT_EQ(SQLSetStmtOption(early, SQL_MAX_ROWS, 0), SQL_SUCCESS);
  // Re-executing `early` starts the count again, and with the limit at 0 all three rows are
  // fetched before no data.
  ASSERT_EQ(SQLExecute(early), SQL_SUCCESS);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SQLFetch(early), SQL_SUCCESS);
  EXPECT_EQ(SQLFetch(early), SQL_NO_DATA_FOUND);
}

}  // namespace
