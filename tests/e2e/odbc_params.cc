// Parameters bound the ODBC 1 way (SQLSetParam) and the ODBC 2 way
// (SQLBindParameter), through the driver manager whose library is named on
// the command line: unixODBC passes SQLSetParam on to the driver, iODBC turns
// it into SQLBindParameter. Values are bound once and changed between
// executions. Prints a transcript for the harness to compare.
#include <cstdio>

#include "manager_calls.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MANAGER_LIBRARY DSN\n", argv[0]);
    return 2;
  }
  kelpo::e2e::Session session;
  kelpo::e2e::openSession(session, argv[1], argv[2]);
  const kelpo::e2e::Manager &dm = session.dm;
  const SQLHSTMT stmt = session.stmt;
  auto check = [&session](const char *what, SQLRETURN rc) { kelpo::e2e::check(session, what, rc); };
  kelpo::e2e::run(session, "CREATE TABLE p (id INT, name CHAR(20), price REAL)");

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
  check("commit", dm.Transact(session.env, session.dbc, SQL_COMMIT));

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

  kelpo::e2e::closeSession(session);
  std::printf("done\n");
  return 0;
}
