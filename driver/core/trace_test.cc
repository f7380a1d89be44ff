/*
 * Each case runs driver calls through traceLines at a given level and compares the captured lines
 * exactly. Together they pin down which markers each level lets through, that refused settings
 * change nothing, where long lines are cut, and the argument, error and return lines of the alloc,
 * free, connect and error calls. Where a test changes the driver name or a handle's state, it puts
 * them back so that later tests see the usual "mSQL 2.x" prefix and a working handle.
 */
#include <string>
#include <vector>

#include "core_test_support.h"

namespace {

using Lines = std::vector<std::string>;
using kelpo::core_testing::CoreTest;
using kelpo::core_testing::tracedPointer;
using kelpo::core_testing::traceLines;
using kelpo::driver::kTraceArg;
using kelpo::driver::kTraceError;
using kelpo::driver::TracePrintf;

// At level 1 only the '!' and '>' lines get through: the null free shows just its error and the
// unconnected disconnect just its warning. Level 2 adds the ' ' argument line and the '<' return
// line.
TEST(Trace, LevelsFilterByMarker) {
  auto freeNullEnv = [] { SQLFreeEnv(nullptr); };
  auto disconnectUnconnected = [] {
    SQLHENV env;
    SQLHDBC dbc;
    SQLAllocEnv(&env);
    SQLAllocConnect(env, &dbc);
    SQLDisconnect(dbc);
    SQLFreeConnect(dbc);
    SQLFreeEnv(env);
  };
  EXPECT_EQ(traceLines(0, freeNullEnv), Lines{});
  EXPECT_EQ(traceLines(1, freeNullEnv), Lines{"! [mSQL 2.x][SQLFreeEnv] NULL == lpenv"});
  EXPECT_EQ(traceLines(2, freeNullEnv), (Lines{"  [mSQL 2.x][SQLFreeEnv] lpenv = $00000000",
                                               "! [mSQL 2.x][SQLFreeEnv] NULL == lpenv",
                                               "< [mSQL 2.x][SQLFreeEnv] SQL_INVALID_HANDLE"}));
  EXPECT_EQ(traceLines(1, disconnectUnconnected),
            Lines{"> [mSQL 2.x][SQLDisconnect] not connected"});
  EXPECT_EQ(traceLines(0, disconnectUnconnected), Lines{});
}

TEST(Trace, SettingsRefuseBadValues) {
  EXPECT_EQ(TraceSetLevel(3), -1);
  EXPECT_EQ(TraceSetLevel(-1), -1);
  EXPECT_EQ(TraceSetDriverName(""), -1);
  EXPECT_EQ(TraceSetDriverName(nullptr), -1);
  // The level stayed 0: nothing is written.
  auto lines = traceLines(0, [] { TracePrintf(kTraceError, "[Test] %s", "hidden"); });
  EXPECT_EQ(lines, Lines{});

  // The name is put back right after the capture and before the comparison, so later tests see the
  // default prefix whatever this check gives.
  EXPECT_EQ(TraceSetDriverName("other"), 0);
  lines = traceLines(2, [] { TracePrintf(kTraceError, "[Test] shown"); });
  EXPECT_EQ(TraceSetDriverName("mSQL 2.x"), 0);
  EXPECT_EQ(lines, Lines{"! [other][Test] shown"});
}

// The cut applies only to the formatted text: the marker and "[mSQL 2.x]" are added by fprintf
// outside the 2048-byte buffer, so the line keeps 2047 x's.
TEST(Trace, LongLinesAreCut) {
  const std::string longText(3000, 'x');
  auto lines = traceLines(2, [&] { TracePrintf(kTraceArg, "%s", longText.c_str()); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "  [mSQL 2.x]" + std::string(2047, 'x'));
}

TEST_F(CoreTest, AllocAndFreeTraceLines) {
  SQLHSTMT stmt = nullptr;
  auto lines = traceLines(2, [&] { SQLAllocStmt(hdbc_, &stmt); });
  EXPECT_EQ(lines, (Lines{"  [mSQL 2.x][SQLAllocStmt] lpdbc = " + tracedPointer(hdbc_),
                          "< [mSQL 2.x][SQLAllocStmt] *phstmt = " + tracedPointer(stmt),
                          "< [mSQL 2.x][SQLAllocStmt] SQL_SUCCESS"}));
  lines = traceLines(2, [&] { SQLFreeStmt(stmt, 7); });
  EXPECT_EQ(lines, (Lines{"  [mSQL 2.x][SQLFreeStmt] lpstmt  = " + tracedPointer(stmt),
                          "  [mSQL 2.x]              fOption = ??? (7)",
                          "! [mSQL 2.x][SQLFreeStmt] invalid fOption specified",
                          "< [mSQL 2.x][SQLFreeStmt] SQL_ERROR (S1092)"}));
  lines = traceLines(2, [&] { SQLFreeStmt(stmt, SQL_DROP); });
  EXPECT_EQ(lines[1], "  [mSQL 2.x]              fOption = SQL_DROP (1)");

  SQLHDBC other = nullptr;
  lines = traceLines(2, [&] { SQLAllocConnect(henv_, &other); });
  EXPECT_EQ(lines, (Lines{"  [mSQL 2.x][SQLAllocConnect] lpenv = " + tracedPointer(henv_),
                          "  [mSQL 2.x]                  phdbc = " + tracedPointer(&other),
                          "< [mSQL 2.x][SQLAllocConnect] *phdbc = " + tracedPointer(other),
                          "< [mSQL 2.x][SQLAllocConnect] SQL_SUCCESS"}));
  SQLFreeConnect(other);
}

// Every argument is traced before any check. SQL_NTS shows as its value -3, as in the second szUID
// line. The -5 DSN length is then refused with S1090.
TEST_F(CoreTest, ConnectTraceLines) {
  // No server is asked: the DSN's length is refused first.
  SQLCHAR dsn[] = "joe.test@host";
  auto lines = traceLines(2, [&] { SQLConnect(hdbc_, dsn, -5, nullptr, SQL_NTS, dsn, 3); });
  EXPECT_EQ(lines, (Lines{"  [mSQL 2.x][SQLConnect] lpdbc     = " + tracedPointer(hdbc_),
                          "  [mSQL 2.x]             szDSN     = " + tracedPointer(dsn),
                          "  [mSQL 2.x]             cbDSN     =    -5",
                          "  [mSQL 2.x]             szUID     = $00000000",
                          "  [mSQL 2.x]             szUID     =    -3",
                          "  [mSQL 2.x]             szAuthStr = " + tracedPointer(dsn),
                          "  [mSQL 2.x]             cbAuthStr =     3",
                          "! [mSQL 2.x][SQLConnect] invalid string or buffer length",
                          "< [mSQL 2.x][SQLConnect] SQL_ERROR (S1090)"}));

  // With env cleared the connection handle counts as invalid, so level 1 shows only the handle
  // error. The env is restored before the comparison so the fixture can tear down.
  dbc()->env = nullptr;
  lines = traceLines(1, [&] { SQLConnect(hdbc_, dsn, SQL_NTS, nullptr, 0, nullptr, 0); });
  dbc()->env = env();
  EXPECT_EQ(lines, Lines{"! [mSQL 2.x][SQLConnect] NULL == lpdbc / *lpdbc"});

  SQLCHAR input[] = "DRIVER=x;DSN=db";
  // Even with the connected flag set, all eight arguments are traced, hwnd as 0 and cbConnStrIn as
  // -3. Only then does the call stop with 08002.
  dbc()->connected = 1;  // refused after the arguments, before any parsing
  lines = traceLines(2, [&] {
    SQLDriverConnect(hdbc_, nullptr, input, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  });
  dbc()->connected = 0;
  EXPECT_EQ(lines,
            (Lines{"  [mSQL 2.x][SQLDriverConnect] lpdbc             = " + tracedPointer(hdbc_),
                   "  [mSQL 2.x]                   hwnd              =     0",
                   "  [mSQL 2.x]                   szConnStrIn       = " + tracedPointer(input),
                   "  [mSQL 2.x]                   cbConnStrIn       =    -3",
                   "  [mSQL 2.x]                   szConnStrOut      = $00000000",
                   "  [mSQL 2.x]                   cbConnStrOutMax   =     0",
                   "  [mSQL 2.x]                   pcbConnStrOut     = $00000000",
                   "  [mSQL 2.x]                   fDriverCompletion =     0",
                   "! [mSQL 2.x][SQLDriverConnect] already connected",
                   "< [mSQL 2.x][SQLDriverConnect] SQL_ERROR (08002)"}));
}

// A valid connection handle with no recorded error yields SQL_NO_DATA_FOUND after the arguments
// are traced, cbErrorMsgMax -1 included. Three null handles give only the error line at level 1.
TEST_F(CoreTest, ErrorTraceLines) {
  SQLCHAR state[6];
  auto lines = traceLines(
      2, [&] { SQLError(nullptr, hdbc_, nullptr, state, nullptr, nullptr, -1, nullptr); });
  EXPECT_EQ(lines, (Lines{"  [mSQL 2.x][SQLError] lpenv         = $00000000",
                          "  [mSQL 2.x]           lpdbc         = " + tracedPointer(hdbc_),
                          "  [mSQL 2.x]           lpstmt        = $00000000",
                          "  [mSQL 2.x]           szSqlState    = " + tracedPointer(state),
                          "  [mSQL 2.x]           pfNativeError = $00000000",
                          "  [mSQL 2.x]           szErrorMsg    = $00000000",
                          "  [mSQL 2.x]           cbErrorMsgMax =  -1",
                          "  [mSQL 2.x]           pcbErrorMsg   = $00000000",
                          "< [mSQL 2.x][SQLError] SQL_NO_DATA_FOUND"}));
  lines = traceLines(
      1, [] { SQLError(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr); });
  EXPECT_EQ(lines, Lines{"! [mSQL 2.x][SQLError] no valid handle(s)"});
}

}  // namespace
