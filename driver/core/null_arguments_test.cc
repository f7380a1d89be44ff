// Every entry point with null output pointers and null or empty inputs, one
// row each. A row passes when the call returns one of ODBC's codes; the
// sanitizer build fails it on any undefined behaviour on the way.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver_setup.h"
#include "statement_test_support.h"

namespace {

using kelpo::core_testing::column;
using kelpo::core_testing::sqlText;
namespace testing = kelpo::testing;

// The handles the setup made for a row; stmt stays null in the Unconnected stage because the
// value-initialised struct is only filled as far as the stage goes.
struct Handles {
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT stmt;
};

// How far the handles are when the row's call is made.
enum class Stage {
  Unconnected,  // environment and connection only; the server awaits a login
  Connected,    // a statement with nothing prepared
  Prepared,     // "SELECT a FROM t WHERE a = ?"
  Executed,     // "SELECT a FROM t" with one row
  // Stages are compared with >= in serverScript and in the test, so their declared order matters:
  // Executed and Fetched must stay after the others.
  Fetched,      // that row fetched
};

// One call to make once its stage is reached, named for SCOPED_TRACE.
struct Row {
  const char *name;
  Stage stage;
  std::function<SQLRETURN(const Handles &)> call;
  // Each element becomes one query exchange on the fake server, after the setup's own exchanges,
  // in the order the row's call makes its requests.
  std::vector<testing::FakeScript> replies = {};  // to the row's own requests
};

// Passes only the five codes the driver returns; the trace-switch rows cast their 0 or -1 to
// SQLRETURN, which are SQL_SUCCESS and SQL_ERROR.
bool isReturnCode(SQLRETURN rc) {
  switch (rc) {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
    case SQL_NO_DATA_FOUND:
    case SQL_ERROR:
    case SQL_INVALID_HANDLE: return true;
    default: return false;
  }
}

testing::FakeScript oneRowResult() {
  // One character column a of length 10 and a single row holding x, answered to the setup's SELECT
  // in the Executed and Fetched stages.
  return testing::resultSetReply({column("a", msql::wire::kCharType, 10)}, {{std::string("x")}});
}

// A list of no tables, answered to a catalog call.
testing::FakeScript noTables() { return {testing::endOfData()}; }

// Rows are grouped by area; each lambda receives the handles the setup made for its stage and
// returns the code to check.
std::vector<Row> rows() {
  // kNoName holds SQL_COLUMN_NAME, so the first SQLColAttributes row asks for a text attribute and
  // the second for a number.
  constexpr SQLUSMALLINT kNoName = SQL_COLUMN_NAME;
  return {
      // Handles.
      {"SQLAllocEnv null", Stage::Unconnected,
       [](const Handles &) { return SQLAllocEnv(nullptr); }},
      {"SQLAllocConnect null", Stage::Unconnected,
       [](const Handles &h) { return SQLAllocConnect(h.env, nullptr); }},
      {"SQLAllocStmt null", Stage::Connected,
       [](const Handles &h) { return SQLAllocStmt(h.dbc, nullptr); }},
      // Connecting.
      {"SQLConnect all null", Stage::Unconnected,
       [](const Handles &h) { return SQLConnect(h.dbc, nullptr, 0, nullptr, 0, nullptr, 0); }},
      {"SQLConnect empty texts", Stage::Unconnected,
       [](const Handles &h) {
         // Non-null texts with explicit lengths of 0, unlike the row above, which passes null
         // pointers.
         return SQLConnect(h.dbc, sqlText(""), 0, sqlText(""), 0, sqlText(""), 0);
       }},
      {"SQLDriverConnect null input and output", Stage::Unconnected,
       [](const Handles &h) {
         // SQL_NTS with a null input string: there is no string to measure a length from.
         return SQLDriverConnect(h.dbc, nullptr, nullptr, SQL_NTS, nullptr, 0, nullptr,
                                 SQL_DRIVER_NOPROMPT);
       }},
      {"SQLDriverConnect null input, empty output buffer", Stage::Unconnected,
       [](const Handles &h) {
         SQLCHAR out[1];
         // A one-byte output with a stated length of 0 leaves no room even for a terminator.
         return SQLDriverConnect(h.dbc, nullptr, nullptr, 0, out, 0, nullptr, SQL_DRIVER_NOPROMPT);
       }},
      {"SQLBrowseConnect null", Stage::Unconnected,
       [](const Handles &h) { return SQLBrowseConnect(h.dbc, nullptr, 0, nullptr, 0, nullptr); }},
      {"SQLDriverSetup null entry", Stage::Unconnected,
       [](const Handles &h) { return SQLDriverSetup(h.dbc, 0, 0, nullptr); }},
      // Options and information.
      {"SQLGetConnectOption null", Stage::Connected,
       [](const Handles &h) { return SQLGetConnectOption(h.dbc, SQL_LOGIN_TIMEOUT, nullptr); }},
      {"SQLGetStmtOption null", Stage::Connected,
       [](const Handles &h) { return SQLGetStmtOption(h.stmt, SQL_QUERY_TIMEOUT, nullptr); }},
      {"SQLGetInfo text, null", Stage::Connected,
       [](const Handles &h) { return SQLGetInfo(h.dbc, SQL_DRIVER_NAME, nullptr, 0, nullptr); }},
      {"SQLGetInfo text, no room", Stage::Connected,
       [](const Handles &h) {
         SQLCHAR out[1];
         SQLSMALLINT length;
         // SQL_DBMS_VER comes from the connection, so this row needs the Connected stage; a length
         // of 0 takes the truncation path of the text answer.
         return SQLGetInfo(h.dbc, SQL_DBMS_VER, out, 0, &length);
       }},
      {"SQLGetInfo number, null", Stage::Connected,
       [](const Handles &h) {
         // A numeric answer with no buffer and no length pointer writes nothing at all.
         return SQLGetInfo(h.dbc, SQL_MAX_COLUMN_NAME_LEN, nullptr, 0, nullptr);
       }},
      {"SQLError null outputs", Stage::Connected,
       [](const Handles &h) {
         SQLGetStmtOption(h.stmt, SQL_QUERY_TIMEOUT, nullptr);  // leaves an error to read
         return SQLError(h.env, h.dbc, h.stmt, nullptr, nullptr, nullptr, 0, nullptr);
       }},
      {"SQLError no room", Stage::Connected,
       [](const Handles &h) {
         SQLGetStmtOption(h.stmt, SQL_QUERY_TIMEOUT, nullptr);
         SQLCHAR message[1];
         // Only the statement handle is given, so the error is read from the statement.
         return SQLError(nullptr, nullptr, h.stmt, nullptr, nullptr, message, 0, nullptr);
       }},
      {"SQLTransact null environment", Stage::Connected,
       [](const Handles &h) { return SQLTransact(nullptr, h.dbc, SQL_COMMIT); }},
      // Statements.
      {"SQLPrepare null", Stage::Connected,
       [](const Handles &h) { return SQLPrepare(h.stmt, nullptr, SQL_NTS); }},
      {"SQLPrepare empty", Stage::Connected,
       [](const Handles &h) { return SQLPrepare(h.stmt, sqlText("SELECT"), 0); }},
      {"SQLExecDirect null", Stage::Connected,
       [](const Handles &h) { return SQLExecDirect(h.stmt, nullptr, 0); }},
      {"SQLExecDirect empty",
       Stage::Connected,
       [](const Handles &h) { return SQLExecDirect(h.stmt, sqlText(""), SQL_NTS); },
       {{testing::sendPacket("1\n")}}},
      {"SQLExecute unprepared", Stage::Connected,
       [](const Handles &h) { return SQLExecute(h.stmt); }},
      {"SQLNumParams null", Stage::Prepared,
       [](const Handles &h) { return SQLNumParams(h.stmt, nullptr); }},
      {"SQLDescribeParam null", Stage::Prepared,
       [](const Handles &h) {
         // Parameter 1 is the one ? in the Prepared stage's statement.
         return SQLDescribeParam(h.stmt, 1, nullptr, nullptr, nullptr, nullptr);
       }},
      {"SQLSetParam null value", Stage::Prepared,
       [](const Handles &h) {
         // Null value pointer and null length pointer, with column size and decimal digits of 0.
         return SQLSetParam(h.stmt, 1, SQL_C_CHAR, SQL_CHAR, 0, 0, nullptr, nullptr);
       }},
      {"SQLBindParameter null value", Stage::Prepared,
       [](const Handles &h) {
         // The same binding through SQLBindParameter, with a buffer length of 0 as well.
         return SQLBindParameter(h.stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 0, 0, nullptr, 0,
                                 nullptr);
       }},
      {"SQLExecute with a null parameter buffer",
       Stage::Prepared,
       [](const Handles &h) {
         // Binds parameter 1 with no value buffer and no length pointer, so SQLExecute runs with
         // nothing to read the value from; the row's single reply script answers the request it
         // sends.
         SQLBindParameter(h.stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 0, 0, nullptr, 0,
                          nullptr);
         return SQLExecute(h.stmt);
       },
       {{testing::sendPacket("1\n")}}},
      {"SQLSetCursorName null", Stage::Connected,
       [](const Handles &h) { return SQLSetCursorName(h.stmt, nullptr, SQL_NTS); }},
      {"SQLSetCursorName empty", Stage::Connected,
       [](const Handles &h) { return SQLSetCursorName(h.stmt, sqlText(""), 0); }},
      {"SQLGetCursorName null", Stage::Connected,
       [](const Handles &h) { return SQLGetCursorName(h.stmt, nullptr, 0, nullptr); }},
      {"SQLGetCursorName no room", Stage::Connected,
       [](const Handles &h) {
         SQLCHAR name[1];
         // A one-byte name buffer declared as holding 0 bytes.
         return SQLGetCursorName(h.stmt, name, 0, nullptr);
       }},
      // Results.
      {"SQLNumResultCols null", Stage::Executed,
       [](const Handles &h) { return SQLNumResultCols(h.stmt, nullptr); }},
      {"SQLRowCount null", Stage::Executed,
       [](const Handles &h) { return SQLRowCount(h.stmt, nullptr); }},
      {"SQLDescribeCol null", Stage::Executed,
       [](const Handles &h) {
         // Every output of column 1's description is null, the name buffer included.
         return SQLDescribeCol(h.stmt, 1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"SQLDescribeCol no room", Stage::Executed,
       [](const Handles &h) {
         SQLCHAR name[1];
         // A stated length of 0 leaves no room for the column name a, not even its terminator.
         return SQLDescribeCol(h.stmt, 1, name, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"SQLColAttributes text, null", Stage::Executed,
       [](const Handles &h) {
         return SQLColAttributes(h.stmt, 1, kNoName, nullptr, 0, nullptr, nullptr);
       }},
      {"SQLColAttributes number, null", Stage::Executed,
       [](const Handles &h) {
         // SQL_COLUMN_LENGTH is a numeric attribute, the counterpart of the text row above.
         return SQLColAttributes(h.stmt, 1, SQL_COLUMN_LENGTH, nullptr, 0, nullptr, nullptr);
       }},
      {"SQLBindCol null", Stage::Executed,
       [](const Handles &h) { return SQLBindCol(h.stmt, 1, SQL_C_CHAR, nullptr, 0, nullptr); }},
      {"SQLFetch bound to nothing", Stage::Executed,
       [](const Handles &h) {
         // Binding column 1 to a null buffer comes first, so the fetch meets that binding.
         SQLBindCol(h.stmt, 1, SQL_C_CHAR, nullptr, 0, nullptr);
         return SQLFetch(h.stmt);
       }},
      {"SQLFetch into no room", Stage::Executed,
       [](const Handles &h) {
         // Static because the statement keeps the bound address after the lambda returns, until
         // SQL_DROP frees the statement in the cleanup.
         static SQLCHAR cell[1];
         SQLBindCol(h.stmt, 1, SQL_C_CHAR, cell, 0, nullptr);
         return SQLFetch(h.stmt);
       }},
      {"SQLExtendedFetch null", Stage::Executed,
       [](const Handles &h) {
         // Fetch offset 0 with null row-count and row-status outputs.
         return SQLExtendedFetch(h.stmt, SQL_FETCH_NEXT, 0, nullptr, nullptr);
       }},
      {"SQLGetData null", Stage::Fetched,
       [](const Handles &h) { return SQLGetData(h.stmt, 1, SQL_C_CHAR, nullptr, 0, nullptr); }},
      {"SQLGetData no room", Stage::Fetched,
       [](const Handles &h) {
         // A local cell is enough here, since SQLGetData uses the buffer only during this call.
         SQLCHAR cell[1];
         SQLLEN length;
         // The cell's stated size is 0 while column 1 holds the one-character value x.
         return SQLGetData(h.stmt, 1, SQL_C_CHAR, cell, 0, &length);
       }},
      {"SQLGetData number, null", Stage::Fetched,
       [](const Handles &h) { return SQLGetData(h.stmt, 1, SQL_C_LONG, nullptr, 0, nullptr); }},
      {"SQLMoreResults", Stage::Executed, [](const Handles &h) { return SQLMoreResults(h.stmt); }},
      {"SQLCancel", Stage::Executed, [](const Handles &h) { return SQLCancel(h.stmt); }},
      {"SQLFreeStmt unbind", Stage::Executed,
       [](const Handles &h) { return SQLFreeStmt(h.stmt, SQL_UNBIND); }},
      // Catalog calls with every text null or empty.
      {"SQLTables null",
       Stage::Connected,
       [](const Handles &h) {
         // The SQLTables and SQLColumns rows carry noTables as the reply to their request; the
         // other catalog rows carry none.
         return SQLTables(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
       },
       {noTables()}},
      {"SQLTables empty",
       Stage::Connected,
       [](const Handles &h) {
         return SQLTables(h.stmt, sqlText(""), 0, sqlText(""), 0, sqlText(""), 0, sqlText(""), 0);
       },
       {noTables()}},
      {"SQLColumns null",
       Stage::Connected,
       [](const Handles &h) {
         return SQLColumns(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
       },
       {noTables()}},
      {"SQLStatistics null", Stage::Connected,
       [](const Handles &h) {
         // SQLStatistics with no table name at all, then with an empty one in the next row.
         return SQLStatistics(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0, SQL_INDEX_ALL, SQL_QUICK);
       }},
      {"SQLStatistics empty table", Stage::Connected,
       [](const Handles &h) {
         return SQLStatistics(h.stmt, nullptr, 0, nullptr, 0, sqlText(""), 0, SQL_INDEX_ALL,
                              SQL_QUICK);
       }},
      {"SQLPrimaryKeys null", Stage::Connected,
       [](const Handles &h) { return SQLPrimaryKeys(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0); }},
      {"SQLSpecialColumns null", Stage::Connected,
       [](const Handles &h) {
         return SQLSpecialColumns(h.stmt, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, nullptr, 0,
                                  SQL_SCOPE_SESSION, SQL_NULLABLE);
       }},
      {"SQLGetTypeInfo", Stage::Connected,
       [](const Handles &h) { return SQLGetTypeInfo(h.stmt, SQL_ALL_TYPES); }},
      {"SQLForeignKeys null", Stage::Connected,
       [](const Handles &h) {
         return SQLForeignKeys(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                               nullptr, 0);
       }},
      {"SQLProcedures null", Stage::Connected,
       [](const Handles &h) { return SQLProcedures(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0); }},
      {"SQLProcedureColumns null", Stage::Connected,
       [](const Handles &h) {
         return SQLProcedureColumns(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
       }},
      {"SQLTablePrivileges null", Stage::Connected,
       [](const Handles &h) {
         return SQLTablePrivileges(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0);
       }},
      {"SQLColumnPrivileges null", Stage::Connected,
       [](const Handles &h) {
         return SQLColumnPrivileges(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
       }},
      // The trace switches (answering 0 or -1).
      {"TraceSetDriverName null", Stage::Unconnected,
       [](const Handles &) { return static_cast<SQLRETURN>(TraceSetDriverName(nullptr)); }},
      {"TraceSetDriverName empty", Stage::Unconnected,
       [](const Handles &) { return static_cast<SQLRETURN>(TraceSetDriverName("")); }},
      // Entry points without a function behind them.
      {"SQLNativeSql null", Stage::Connected,
       [](const Handles &h) { return SQLNativeSql(h.dbc, nullptr, 0, nullptr, 0, nullptr); }},
      {"SQLParamData null", Stage::Connected,
       [](const Handles &h) { return SQLParamData(h.stmt, nullptr); }},
      {"SQLPutData null", Stage::Connected,
       [](const Handles &h) { return SQLPutData(h.stmt, nullptr, 0); }},
      {"SQLParamOptions null", Stage::Connected,
       [](const Handles &h) { return SQLParamOptions(h.stmt, 1, nullptr); }},
      {"SQLSetPos", Stage::Connected,
       [](const Handles &h) { return SQLSetPos(h.stmt, 0, SQL_POSITION, SQL_LOCK_NO_CHANGE); }},
      {"SQLSetScrollOptions", Stage::Connected,
       [](const Handles &h) {
         return SQLSetScrollOptions(h.stmt, SQL_CONCUR_READ_ONLY, SQL_SCROLL_FORWARD_ONLY, 1);
       }},
  };
}

// The server's part for one row: login, database, then a reply per request.
testing::FakeScript serverScript(Stage stage, const std::vector<testing::FakeScript> &replies) {
  // Every stage, Unconnected included, scripts the login and the database exchange, since an
  // Unconnected row may itself connect, as the SQLDriverConnect test below does.
  testing::FakeScript script = testing::loginScript(msql::kTestGreeting) +
                               testing::queryScript({testing::sendPacket("-100:\n")});
  // The setup's SELECT reply goes before the row's replies, matching the order in which the
  // requests reach the server.
  if (stage >= Stage::Executed) script = script + testing::queryScript(oneRowResult());
  for (const testing::FakeScript &reply : replies) script = script + testing::queryScript(reply);
  return script;
}

TEST(NullArgumentsTest, EveryEntryPointTakesNullsAndEmptyPieces) {
  for (const Row &row : rows()) {
    SCOPED_TRACE(row.name);
    // Resets before each row and starts a fresh fake server with only that row's script, so rows
    // run independently of one another.
    msql::resetForTest();
    testing::FakeServer server({serverScript(row.stage, row.replies)});
    // Holds this row's server port while the iteration runs.
    msql::TestServerPort port(server.port());
    Handles h{};
    // Environment and connection are made for every stage, Unconnected included.
    ASSERT_EQ(SQLAllocEnv(&h.env), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocConnect(h.env, &h.dbc), SQL_SUCCESS);
    if (row.stage != Stage::Unconnected) {
      ASSERT_EQ(SQLConnect(h.dbc, sqlText("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0),
                SQL_SUCCESS);
      // The statement exists only from the Connected stage on.
      ASSERT_EQ(SQLAllocStmt(h.dbc, &h.stmt), SQL_SUCCESS);
    }
    if (row.stage == Stage::Prepared) {
      // The Prepared stage stops after SQLPrepare; its statement has the one parameter that the
      // parameter rows use.
      ASSERT_EQ(SQLPrepare(h.stmt, sqlText("SELECT a FROM t WHERE a = ?"), SQL_NTS), SQL_SUCCESS);
    }
    // Executed and Fetched both execute, consuming the oneRowResult reply that serverScript
    // scripted for them.
    if (row.stage >= Stage::Executed) {
      ASSERT_EQ(SQLExecDirect(h.stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_SUCCESS);
    }
    if (row.stage == Stage::Fetched) {
      // Fetched reads the one row so that the SQLGetData rows have a current row.
      ASSERT_EQ(SQLFetch(h.stmt), SQL_SUCCESS);
    }

    // Only the kind of return code is checked, whatever the call does with its nulls.
    EXPECT_TRUE(isReturnCode(row.call(h)));

    // stmt is null in the Unconnected stage, so only an allocated statement is dropped.
    if (h.stmt != nullptr) SQLFreeStmt(h.stmt, SQL_DROP);
    // Its result is not checked: Unconnected rows may never have connected.
    SQLDisconnect(h.dbc);
    EXPECT_EQ(SQLFreeConnect(h.dbc), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeEnv(h.env), SQL_SUCCESS);
  }
  // A final reset leaves no state from the last row to later tests.
  msql::resetForTest();
}

// SQLDriverConnect hands its input back before connecting; a null input
// is an empty string, with no bytes to copy from anywhere.
TEST(NullArgumentsTest, DriverConnectWithANullInputStringGivesAnEmptyOutput) {
  msql::resetForTest();
  // The Unconnected script offers the login and database exchanges, which is all this connection
  // needs.
  testing::FakeServer server({serverScript(Stage::Unconnected, {})});
  msql::TestServerPort port(server.port());
  SQLHENV env;
  SQLHDBC dbc;
  ASSERT_EQ(SQLAllocEnv(&env), SQL_SUCCESS);
  ASSERT_EQ(SQLAllocConnect(env, &dbc), SQL_SUCCESS);
  // The prefilled output and a length of -1 prove the call wrote both the empty string and its
  // length 0.
  SQLCHAR out[32] = "unchanged";
  SQLSMALLINT length = -1;
  // A null input with SQL_NTS must still succeed, connecting through the login and database
  // script.
  EXPECT_EQ(SQLDriverConnect(dbc, nullptr, nullptr, SQL_NTS, out, sizeof out, &length,
                             SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char *>(out), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
  EXPECT_EQ(SQLFreeConnect(dbc), SQL_SUCCESS);
  EXPECT_EQ(SQLFreeEnv(env), SQL_SUCCESS);
  msql::resetForTest();
}

}  // namespace
