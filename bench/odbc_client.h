// A small ODBC client over the driver manager: connect by connection
// string, run a statement, bind every column by its described type and
// fetch all rows.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace kelpo::bench {

// Writes every diagnostic record of the handle to standard error.
void printDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const char *during);

class OdbcConnection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection &) = delete;
  OdbcConnection &operator=(const OdbcConnection &) = delete;

  // False (with the diagnostics on standard error) when it fails.
  bool open(const std::string &connectionString);
  SQLHDBC handle() const { return dbc_; }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
};

// One column bound by its described type: integers as SQL_C_LONG, reals as
// SQL_C_FLOAT, everything else as SQL_C_CHAR sized by its column size.
struct BoundColumn {
  SQLSMALLINT cType = SQL_C_CHAR;
  std::vector<char> buffer;
  SQLLEN indicator = 0;
};

struct FetchTotals {
  long long rows = 0;
  long long firstColumnSum = 0;  // of the first column when it is an integer
};

class OdbcStatement {
 public:
  explicit OdbcStatement(const OdbcConnection &connection);
  ~OdbcStatement();
  OdbcStatement(const OdbcStatement &) = delete;
  OdbcStatement &operator=(const OdbcStatement &) = delete;

  bool valid() const { return stmt_ != SQL_NULL_HSTMT; }

  // Runs a statement whose result (if any) is discarded.
  bool execute(const std::string &sql);

  // Runs a query, describes and binds its columns, fetches every row and
  // closes the cursor. False on any failure.
  bool queryAndFetch(const char *sql, FetchTotals &totals);

 private:
  bool bindColumns();

  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  std::vector<BoundColumn> columns_;
};

}  // namespace kelpo::bench
