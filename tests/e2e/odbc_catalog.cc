// The catalog calls through the driver manager whose library is named on
// the command line (unixODBC or iODBC): each result is described and read
// like a query's, so the transcript shows its column names and its rows.
// The patterns take % and _ and the backslash escape SQLGetInfo names.
#include <cstdio>
#include <cstring>
#include <string>

#include "manager_calls.h"

namespace {

using kelpo::e2e::Session;

// Casts away const so that string literals fit ODBC's non-const SQLCHAR* parameters.
SQLCHAR *text(const char *s) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s)); }

// Prints the open result: a line of column names, then one per row, values
// as text with NULL for SQL NULL. Closes the statement.
void printResult(const Session &session, const char *title, bool namesToo = false) {
  SQLSMALLINT columns = 0;
  kelpo::e2e::check(session, "columns", session.dm.NumResultCols(session.stmt, &columns));
  std::printf("%s:", title);
  // Without namesToo the title line holds no column names, only the rows follow.
  if (namesToo) {
    for (SQLUSMALLINT i = 1; i <= columns; ++i) {
      SQLCHAR name[64];
      SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN size = 0;
      kelpo::e2e::check(session, "describe",
                        session.dm.DescribeCol(session.stmt, i, name, sizeof name, &nameLength,
                                               &type, &size, &scale, &nullable));
      std::printf(" %s", reinterpret_cast<char *>(name));
    }
  }
  std::printf("\n");
  int rows = 0;
  SQLRETURN rc;
  while ((rc = session.dm.Fetch(session.stmt)) == SQL_SUCCESS) {
    std::string line;
    for (SQLUSMALLINT i = 1; i <= columns; ++i) {
      // With SQL_C_CHAR the value comes back null-terminated. A value longer than 255 characters
      // is cut short, and the SQL_SUCCESS_WITH_INFO that reports this still passes check.
      char value[256];
      SQLLEN length = 0;
      kelpo::e2e::check(
          session, "get data",
          session.dm.GetData(session.stmt, i, SQL_C_CHAR, value, sizeof value, &length));
      if (i > 1) line += '|';
      // The length indicator, not the text, tells NULL from an empty string.
      line += length == SQL_NULL_DATA ? "NULL" : value;
    }
    std::printf("  %s\n", line.c_str());
    ++rows;
  }
  // SQL_NO_DATA_FOUND is the normal end of the rows; any other code goes to check, which ends the
  // run on an error.
  if (rc != SQL_NO_DATA_FOUND) kelpo::e2e::check(session, "fetch", rc);
  // Marks an empty result, so the transcript separates it from a missing call.
  if (rows == 0) std::printf("  (no rows)\n");
  // The same statement handle serves every catalog call, so each result must be closed before the
  // next call.
  kelpo::e2e::check(session, "close", session.dm.FreeStmt(session.stmt, SQL_CLOSE));
}

// Null catalog and schema with length 0 leave them unrestricted; only the table name pattern and
// the type "TABLE" filter.
void tables(const Session &session, const char *pattern) {
  kelpo::e2e::check(session, "SQLTables",
                    session.dm.Tables(session.stmt, nullptr, 0, nullptr, 0, text(pattern), SQL_NTS,
                                      text("TABLE"), SQL_NTS));
  printResult(session, (std::string("tables like ") + pattern).c_str());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MANAGER_LIBRARY DSN\n", argv[0]);
    return 2;
  }
  Session session;
  kelpo::e2e::openSession(session, argv[1], argv[2]);
  const kelpo::e2e::Manager &dm = session.dm;
  const SQLHSTMT stmt = session.stmt;
  auto check = [&session](const char *what, SQLRETURN rc) { kelpo::e2e::check(session, what, rc); };

  // cat has a primary key for the key and statistics calls; cat_x and catyx differ in one
  // character to test the _ pattern.
  kelpo::e2e::run(session,
                  "CREATE TABLE cat (id INT NOT NULL PRIMARY KEY, name CHAR(20), price REAL)");
  kelpo::e2e::run(session, "CREATE TABLE cat_x (a INT)");
  kelpo::e2e::run(session, "CREATE TABLE catyx (a INT)");

  tables(session, "%");
  tables(session, "cat_x");    // _ is any one character: cat_x and catyx
  tables(session, "cat\\_x");  // the escaped _ is itself
  tables(session, "ca%");
  tables(session, "nosuch%");

  check("SQLColumns",
        dm.Columns(stmt, nullptr, 0, nullptr, 0, text("cat"), SQL_NTS, text("%"), SQL_NTS));
  printResult(session, "columns of cat", true);
  // Of id, name and price, only name matches n%.
  check("SQLColumns",
        dm.Columns(stmt, nullptr, 0, nullptr, 0, text("cat"), SQL_NTS, text("n%"), SQL_NTS));
  printResult(session, "columns of cat like n%");
  check("SQLPrimaryKeys", dm.PrimaryKeys(stmt, nullptr, 0, nullptr, 0, text("cat"), SQL_NTS));
  printResult(session, "primary key of cat", true);
  // cat_x declares no primary key, so this prints an empty result.
  check("SQLPrimaryKeys", dm.PrimaryKeys(stmt, nullptr, 0, nullptr, 0, text("cat_x"), SQL_NTS));
  printResult(session, "primary key of cat_x");
  check("SQLStatistics", dm.Statistics(stmt, nullptr, 0, nullptr, 0, text("cat"), SQL_NTS,
                                       SQL_INDEX_ALL, SQL_QUICK));
  printResult(session, "statistics of cat", true);
  check("SQLSpecialColumns",
        dm.SpecialColumns(stmt, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, text("cat"), SQL_NTS,
                          SQL_SCOPE_SESSION, SQL_NULLABLE));
  printResult(session, "best row id of cat", true);
  check("SQLGetTypeInfo", dm.GetTypeInfo(stmt, SQL_ALL_TYPES));
  printResult(session, "types");
  // cat is given as the primary-key table and the foreign table is left open, so the call looks
  // for keys elsewhere that refer to cat; no table here declares any.
  check("SQLForeignKeys", dm.ForeignKeys(stmt, nullptr, 0, nullptr, 0, text("cat"), SQL_NTS,
                                         nullptr, 0, nullptr, 0, nullptr, 0));
  printResult(session, "foreign keys of cat", true);

  kelpo::e2e::closeSession(session);
  std::printf("done\n");
  return 0;
}
