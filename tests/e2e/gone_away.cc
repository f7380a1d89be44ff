// What an application sees when the server dies while a result is on its
// way: the harness's proxy cuts the reply to the marked query and kills the
// server. Prints a transcript for the harness to compare; under the
// sanitizer build a leak of the half-read result fails the run.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

SQLHENV env = SQL_NULL_HENV;
SQLHDBC dbc = SQL_NULL_HDBC;

// Prints the call's outcome and every diagnostic record it left.
void report(const char *what, SQLRETURN rc, SQLHSTMT stmt = SQL_NULL_HSTMT, SQLHDBC conn = dbc) {
  std::printf("%s: %d\n", what, static_cast<int>(rc));
  SQLCHAR state[6];
  SQLCHAR message[512];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  while (SQLError(env, conn, stmt, state, &native, message, sizeof message, &length) ==
         SQL_SUCCESS) {
    std::printf("  %s %s\n", state, message);
  }
}

void require(const char *what, SQLRETURN rc, SQLHSTMT stmt = SQL_NULL_HSTMT) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) return;
  report(what, rc, stmt);
  std::exit(1);
}

void execDirect(SQLHSTMT stmt, const std::string &sql) {
  require(sql.c_str(), SQLExecDirect(stmt, (SQLCHAR *)sql.c_str(), SQL_NTS), stmt);
  require("close", SQLFreeStmt(stmt, SQL_CLOSE), stmt);
}

// Fetches one row and prints its first column, or the fetch's outcome.
void fetchOne(const char *what, SQLHSTMT stmt) {
  SQLRETURN rc = SQLFetch(stmt);
  if (rc != SQL_SUCCESS) {
    report(what, rc, stmt);
    return;
  }
  SQLINTEGER id = 0;
  SQLLEN indicator = 0;
  require("get id", SQLGetData(stmt, 1, SQL_C_LONG, &id, sizeof id, &indicator), stmt);
  std::printf("%s: id %d\n", what, static_cast<int>(id));
}

// A freed handle must not be passed on to SQLError.
void freeConnect() {
  SQLRETURN rc = SQLFreeConnect(dbc);
  if (rc == SQL_SUCCESS) dbc = SQL_NULL_HDBC;
  report("SQLFreeConnect", rc);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DSN\n", argv[0]);
    return 2;
  }
  SQLCHAR *dsn = reinterpret_cast<SQLCHAR *>(argv[1]);
  require("SQLAllocEnv", SQLAllocEnv(&env));
  require("SQLAllocConnect", SQLAllocConnect(env, &dbc));
  require("SQLConnect", SQLConnect(dbc, dsn, SQL_NTS, nullptr, 0, nullptr, 0));

  SQLHSTMT setup;
  require("SQLAllocStmt", SQLAllocStmt(dbc, &setup));
  execDirect(setup, "CREATE TABLE big (id INT, pad CHAR(60))");
  const std::string pad(60, 'x');
  for (int i = 0; i < 300; ++i) {
    execDirect(setup, "INSERT INTO big VALUES (" + std::to_string(i) + ", '" + pad + "')");
  }
  require("drop setup", SQLFreeStmt(setup, SQL_DROP));

  // A result the application is still reading when the server dies.
  SQLHSTMT held;
  require("SQLAllocStmt", SQLAllocStmt(dbc, &held));
  const char *small = "SELECT id FROM big WHERE id < 3 ORDER BY id";
  require("held query", SQLExecDirect(held, (SQLCHAR *)small, SQL_NTS), held);
  fetchOne("held", held);

  SQLHSTMT cut;
  require("SQLAllocStmt", SQLAllocStmt(dbc, &cut));
  const char *big = "SELECT id, pad FROM big WHERE pad <> 'cut_here'";
  report("cut query", SQLExecDirect(cut, (SQLCHAR *)big, SQL_NTS), cut);
  report("fetch after cut", SQLFetch(cut), cut);

  // The rows that arrived before stay readable.
  fetchOne("held", held);
  fetchOne("held", held);
  fetchOne("held", held);

  report("drop cut", SQLFreeStmt(cut, SQL_DROP));
  report("drop held", SQLFreeStmt(held, SQL_DROP));
  report("SQLDisconnect", SQLDisconnect(dbc));
  freeConnect();

  // Nobody listens any more.
  require("SQLAllocConnect", SQLAllocConnect(env, &dbc));
  report("SQLConnect again", SQLConnect(dbc, dsn, SQL_NTS, nullptr, 0, nullptr, 0));
  freeConnect();
  SQLRETURN rc = SQLFreeEnv(env);
  if (rc == SQL_SUCCESS) env = SQL_NULL_HENV;
  report("SQLFreeEnv", rc);
  return 0;
}
