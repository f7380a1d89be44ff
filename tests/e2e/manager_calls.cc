/*
 * Loads a driver manager library at run time with dlopen, fills a Session's Manager table with its
 * ODBC entry points looked up by name, then allocates the environment, the connection and one
 * statement, in that order. check, run and closeSession all call through that table and those
 * handles, so openSession must come first. closeSession frees the handles in reverse order. A
 * failing ODBC call prints its diagnostics and ends the process with status 1; a missing library
 * or entry point ends it with status 2.
 */
#include "manager_calls.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace kelpo::e2e {

namespace {

// F is deduced from the Manager member, so the dlsym result is cast to exactly that
// function-pointer type; once openSession returns, no member is null.
template <typename F>
void lookUp(void *lib, F &fn, const char *name) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn) {
    std::fprintf(stderr, "%s has no %s\n", "driver manager", name);
    std::exit(2);
  }
}

}  // namespace

// SQL_SUCCESS_WITH_INFO passes as success. Each Error call yields one diagnostic record, and the
// loop stops once it no longer returns SQL_SUCCESS.
void check(const Session &session, const char *what, SQLRETURN rc) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) return;
  std::printf("%s failed: %d\n", what, static_cast<int>(rc));
  SQLCHAR state[6];
  SQLCHAR message[512];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  while (session.dm.Error(session.env, session.dbc, session.stmt, state, &native, message,
                          sizeof message, &length) == SQL_SUCCESS) {
    std::printf("  %s %s\n", state, message);
  }
  std::exit(1);
}

// Closing the cursor lets the next statement reuse the one statement handle.
void run(const Session &session, const char *sql) {
  check(session, sql, session.dm.ExecDirect(session.stmt, (SQLCHAR *)sql, SQL_NTS));
  check(session, "close", session.dm.FreeStmt(session.stmt, SQL_CLOSE));
}

void openSession(Session &session, const char *managerLibrary, const char *dataSource) {
  void *lib = dlopen(managerLibrary, RTLD_NOW);
  if (!lib) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::exit(2);
  }
  Manager &dm = session.dm;
  lookUp(lib, dm.AllocEnv, "SQLAllocEnv");
  lookUp(lib, dm.AllocConnect, "SQLAllocConnect");
  lookUp(lib, dm.Connect, "SQLConnect");
  lookUp(lib, dm.AllocStmt, "SQLAllocStmt");
  lookUp(lib, dm.ExecDirect, "SQLExecDirect");
  lookUp(lib, dm.Prepare, "SQLPrepare");
  lookUp(lib, dm.SetParam, "SQLSetParam");
  lookUp(lib, dm.BindParameter, "SQLBindParameter");
  lookUp(lib, dm.Execute, "SQLExecute");
  lookUp(lib, dm.RowCount, "SQLRowCount");
  lookUp(lib, dm.NumResultCols, "SQLNumResultCols");
  lookUp(lib, dm.DescribeCol, "SQLDescribeCol");
  lookUp(lib, dm.BindCol, "SQLBindCol");
  lookUp(lib, dm.Fetch, "SQLFetch");
  lookUp(lib, dm.GetData, "SQLGetData");
  lookUp(lib, dm.FreeStmt, "SQLFreeStmt");
  lookUp(lib, dm.Transact, "SQLTransact");
  lookUp(lib, dm.Error, "SQLError");
  lookUp(lib, dm.Disconnect, "SQLDisconnect");
  lookUp(lib, dm.FreeConnect, "SQLFreeConnect");
  lookUp(lib, dm.FreeEnv, "SQLFreeEnv");
  lookUp(lib, dm.Tables, "SQLTables");
  lookUp(lib, dm.Columns, "SQLColumns");
  lookUp(lib, dm.PrimaryKeys, "SQLPrimaryKeys");
  lookUp(lib, dm.Statistics, "SQLStatistics");
  lookUp(lib, dm.SpecialColumns, "SQLSpecialColumns");
  lookUp(lib, dm.GetTypeInfo, "SQLGetTypeInfo");
  lookUp(lib, dm.ForeignKeys, "SQLForeignKeys");

  // Each call needs the handle made by the one before it.
  check(session, "SQLAllocEnv", dm.AllocEnv(&session.env));
  check(session, "SQLAllocConnect", dm.AllocConnect(session.env, &session.dbc));
  check(session, "SQLConnect",
        dm.Connect(session.dbc, (SQLCHAR *)dataSource, SQL_NTS, nullptr, 0, nullptr, 0));
  check(session, "SQLAllocStmt", dm.AllocStmt(session.dbc, &session.stmt));
}

void closeSession(Session &session) {
  check(session, "drop", session.dm.FreeStmt(session.stmt, SQL_DROP));
  // Each handle is nulled once freed, so a later failing check never hands a freed handle to
  // Error.
  session.stmt = SQL_NULL_HSTMT;
  check(session, "SQLDisconnect", session.dm.Disconnect(session.dbc));
  check(session, "SQLFreeConnect", session.dm.FreeConnect(session.dbc));
  session.dbc = SQL_NULL_HDBC;
  check(session, "SQLFreeEnv", session.dm.FreeEnv(session.env));
  session.env = SQL_NULL_HENV;
}

}  // namespace kelpo::e2e
