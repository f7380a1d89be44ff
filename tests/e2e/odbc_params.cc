// Parameters bound the ODBC 1 way (SQLSetParam) and the ODBC 2 way
// (SQLBindParameter), through the driver manager whose library is named on
// the command line: unixODBC passes SQLSetParam on to the driver, iODBC turns
// it into SQLBindParameter. Values are bound once and changed between
// executions. Prints a transcript for the harness to compare.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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
  decltype(&::SQLBindCol) BindCol;
  decltype(&::SQLFetch) Fetch;
  decltype(&::SQLGetData) GetData;
  decltype(&::SQLFreeStmt) FreeStmt;
  decltype(&::SQLTransact) Transact;
  decltype(&::SQLError) Error;
  decltype(&::SQLDisconnect) Disconnect;
  decltype(&::SQLFreeConnect) FreeConnect;
  decltype(&::SQLFreeEnv) FreeEnv;
};

Manager dm;
SQLHENV env = SQL_NULL_HENV;
SQLHDBC dbc = SQL_NULL_HDBC;
SQLHSTMT stmt = SQL_NULL_HSTMT;

template <typename F>
void lookUp(void *lib, F &fn, const char *name) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn) {
    std::fprintf(stderr, "%s has no %s\n", "driver manager", name);
    std::exit(2);
  }
}

// A failed call prints its diagnostics and ends the run.
void check(const char *what, SQLRETURN rc) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) return;
  std::printf("%s failed: %d\n", what, static_cast<int>(rc));
  SQLCHAR state[6];
  SQLCHAR message[512];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  while (dm.Error(env, dbc, stmt, state, &native, message, sizeof message, &length) ==
         SQL_SUCCESS) {
    std::printf("  %s %s\n", state, message);
  }
  std::exit(1);
}

void run(const char *sql) {
  check(sql, dm.ExecDirect(stmt, (SQLCHAR *)sql, SQL_NTS));
  check("close", dm.FreeStmt(stmt, SQL_CLOSE));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MANAGER_LIBRARY DSN\n", argv[0]);
    return 2;
  }
  void *lib = dlopen(argv[1], RTLD_NOW);
  if (!lib) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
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
  lookUp(lib, dm.BindCol, "SQLBindCol");
  lookUp(lib, dm.Fetch, "SQLFetch");
  lookUp(lib, dm.GetData, "SQLGetData");
  lookUp(lib, dm.FreeStmt, "SQLFreeStmt");
  lookUp(lib, dm.Transact, "SQLTransact");
  lookUp(lib, dm.Error, "SQLError");
  lookUp(lib, dm.Disconnect, "SQLDisconnect");
  lookUp(lib, dm.FreeConnect, "SQLFreeConnect");
  lookUp(lib, dm.FreeEnv, "SQLFreeEnv");

  check("SQLAllocEnv", dm.AllocEnv(&env));
  check("SQLAllocConnect", dm.AllocConnect(env, &dbc));
  check("SQLConnect", dm.Connect(dbc, (SQLCHAR *)argv[2], SQL_NTS, nullptr, 0, nullptr, 0));
  check("SQLAllocStmt", dm.AllocStmt(dbc, &stmt));
  run("CREATE TABLE p (id INT, name CHAR(20), price REAL)");

  // SQLSetParam: bound once, values changed between executions.
  SQLINTEGER id = 0;
  char name[21] = "";
  SQLREAL price = 0;
  SQLLEN nameLength = SQL_NTS;
  check("prepare insert", dm.Prepare(stmt, (SQLCHAR *)"INSERT INTO p VALUES (?, ?, ?)", SQL_NTS));
  check("set 1", dm.SetParam(stmt, 1, SQL_C_LONG, SQL_INTEGER, 0, 0, &id, nullptr));
  check("set 2", dm.SetParam(stmt, 2, SQL_C_CHAR, SQL_CHAR, SQL_NTS, 0, name, &nameLength));
  check("set 3", dm.SetParam(stmt, 3, SQL_C_FLOAT, SQL_REAL, 0, 0, &price, nullptr));
  const struct {
    int id;
    const char *name;
    float price;
  } rows[] = {{1, "plain", 1.5f}, {2, "it's \"quoted\"", -2.25f}, {3, "back\\slash %d ?", 1e6f}};
  for (const auto &r : rows) {
    id = r.id;
    std::snprintf(name, sizeof name, "%s", r.name);
    price = r.price;
    check("insert", dm.Execute(stmt));
    SQLLEN count = -1;
    check("row count", dm.RowCount(stmt, &count));
    std::printf("inserted %d: %ld\n", r.id, static_cast<long>(count));
  }
  check("close", dm.FreeStmt(stmt, SQL_CLOSE));
  check("commit", dm.Transact(env, dbc, SQL_COMMIT));

  // SQLBindParameter, then rows read by SQLBindCol and SQLGetData.
  SQLINTEGER wanted = 0;
  SQLLEN wantedLength = 0;
  check("prepare select",
        dm.Prepare(stmt, (SQLCHAR *)"SELECT id, name, price FROM p WHERE id >= ? ORDER BY id",
                   SQL_NTS));
  check("bind parameter", dm.BindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                           &wanted, 0, &wantedLength));
  const int starts[] = {2, 1};
  for (int from : starts) {
    wanted = from;
    check("select", dm.Execute(stmt));
    SQLINTEGER gotId = 0;
    SQLLEN idLength = 0;
    char gotName[32];
    SQLLEN nameGot = 0;
    check("bind id", dm.BindCol(stmt, 1, SQL_C_LONG, &gotId, sizeof gotId, &idLength));
    check("bind name", dm.BindCol(stmt, 2, SQL_C_CHAR, gotName, sizeof gotName, &nameGot));
    std::printf("from %d:\n", from);
    SQLRETURN rc;
    while ((rc = dm.Fetch(stmt)) == SQL_SUCCESS) {
      SQLREAL gotPrice = 0;
      SQLLEN priceLength = 0;
      check("get price",
            dm.GetData(stmt, 3, SQL_C_FLOAT, &gotPrice, sizeof gotPrice, &priceLength));
      std::printf("  %d|%.*s|%g\n", static_cast<int>(gotId), static_cast<int>(nameGot), gotName,
                  static_cast<double>(gotPrice));
    }
    if (rc != SQL_NO_DATA_FOUND) check("fetch", rc);
    check("close", dm.FreeStmt(stmt, SQL_CLOSE));
  }

  check("drop", dm.FreeStmt(stmt, SQL_DROP));
  stmt = SQL_NULL_HSTMT;
  check("SQLDisconnect", dm.Disconnect(dbc));
  check("SQLFreeConnect", dm.FreeConnect(dbc));
  dbc = SQL_NULL_HDBC;
  check("SQLFreeEnv", dm.FreeEnv(env));
  env = SQL_NULL_HENV;
  std::printf("done\n");
  return 0;
}
