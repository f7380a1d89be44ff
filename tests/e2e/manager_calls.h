// The ODBC calls of a driver manager opened at run time, so that one test
// program serves unixODBC and iODBC alike (iODBC's headers cannot be
// installed beside unixODBC's). Used by the e2e programs odbc_params.cc and
// odbc_catalog.cc.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace kelpo::e2e {

// The manager's entry points, looked up by name.
struct Manager {
  decltype(&::SQLAllocEnv) AllocEnv;
  decltype(&::SQLAllocConnect) AllocConnect;
  decltype(&::SQLConnect) Connect;
  decltype(&::SQLAllocStmt) AllocStmt;
  decltype(&::SQLExecDirect) ExecDirect;
  decltype(&::SQLPrepare) Prepare;
  decltype(&::SQLSetParam) SetParam;
  decltype(&::SQLBindParameter) BindParameter;
  decltype(&::SQLExecute) Execute;
  decltype(&::SQLRowCount) RowCount;
  decltype(&::SQLNumResultCols) NumResultCols;
  decltype(&::SQLDescribeCol) DescribeCol;
  decltype(&::SQLBindCol) BindCol;
  decltype(&::SQLFetch) Fetch;
  decltype(&::SQLGetData) GetData;
  decltype(&::SQLFreeStmt) FreeStmt;
  decltype(&::SQLTransact) Transact;
  decltype(&::SQLError) Error;
  decltype(&::SQLDisconnect) Disconnect;
  decltype(&::SQLFreeConnect) FreeConnect;
  decltype(&::SQLFreeEnv) FreeEnv;
  decltype(&::SQLTables) Tables;
  decltype(&::SQLColumns) Columns;
  decltype(&::SQLPrimaryKeys) PrimaryKeys;
  decltype(&::SQLStatistics) Statistics;
  decltype(&::SQLSpecialColumns) SpecialColumns;
  decltype(&::SQLGetTypeInfo) GetTypeInfo;
  decltype(&::SQLForeignKeys) ForeignKeys;
};

// The manager and the handles of one run: a connection and one statement.
struct Session {
  Manager dm{};
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
};

// Opens the manager library and connects to the data source with one
// statement allocated; a failure is printed and ends the run.
void openSession(Session &session, const char *managerLibrary, const char *dataSource);

// Drops the statement, disconnects and frees the handles.
void closeSession(Session &session);

// A failed call prints its diagnostics and ends the run.
void check(const Session &session, const char *what, SQLRETURN rc);

// Runs a statement that gives no result, and closes it.
void run(const Session &session, const char *sql);

}  // namespace kelpo::e2e
