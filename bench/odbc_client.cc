/*
 * Wraps the ODBC driver manager for the benchmark. OdbcConnection allocates the environment and
 * connection handles and connects by connection string. OdbcStatement allocates one statement
 * handle on that connection and reuses it for every statement. queryAndFetch executes the text
 * directly and binds each result column to a buffer chosen by its described SQL type. It then
 * fetches every row, counting the rows and summing an integer first column, and finally closes the
 * cursor and unbinds. Every failing call writes the handle's diagnostic records to standard error
 * and returns false.
 */
#include "odbc_client.h"

#include <cstdio>
#include <cstring>

namespace kelpo::bench {
namespace {

// SQL_SUCCESS_WITH_INFO counts as success: a warning does not stop the benchmark.
bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The widest character column we bind; longer values are cut, as any
// application with a fixed buffer would see them.
constexpr SQLULEN kMaxCharBuffer = 4096;

}  // namespace

void printDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const char *during) {
  std::fprintf(stderr, "odbc_bench: %s failed\n", during);
  // Five SQLSTATE characters plus the terminator that SQLGetDiagRec writes.
  SQLCHAR state[6];
  SQLCHAR message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // At most ten records are printed; the loop ends at the first record number that returns
  // SQL_NO_DATA or an error.
  for (SQLSMALLINT i = 1; i <= 10; ++i) {
    SQLRETURN rc =
        SQLGetDiagRec(handleType, handle, i, state, &native, message, sizeof message, &length);
    if (!ok(rc)) break;
    std::fprintf(stderr, "  [%s] %s (native %d)\n", state, message, static_cast<int>(native));
  }
}

// Disconnects first, then frees the connection handle before the environment it was allocated
// from. Each step runs only if open got that far.
OdbcConnection::~OdbcConnection() {
  if (connected_) SQLDisconnect(dbc_);
  if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool OdbcConnection::open(const std::string &connectionString) {
  if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
    std::fprintf(stderr, "odbc_bench: no ODBC environment\n");
    return false;
  }
  // ODBC requires the version attribute on the environment before a connection handle can be
  // allocated from it.
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
    printDiagnostics(SQL_HANDLE_ENV, env_, "SQLAllocHandle(DBC)");
    return false;
  }
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  // SQLDriverConnect takes a mutable SQLCHAR pointer, so the text is copied into a null-terminated
  // buffer of its own.
  std::vector<SQLCHAR> in(connectionString.begin(), connectionString.end());
  in.push_back(0);
  SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, in.data(), SQL_NTS, out, sizeof out, &outLength,
                                  SQL_DRIVER_NOPROMPT);
  if (!ok(rc)) {
    printDiagnostics(SQL_HANDLE_DBC, dbc_, "SQLDriverConnect");
    return false;
  }
  connected_ = true;
  return true;
}

// On failure the handle is reset to null, so valid() reports false and the destructor frees
// nothing.
OdbcStatement::OdbcStatement(const OdbcConnection &connection) {
  if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt_))) {
    printDiagnostics(SQL_HANDLE_DBC, connection.handle(), "SQLAllocHandle(STMT)");
    stmt_ = SQL_NULL_HSTMT;
  }
}

OdbcStatement::~OdbcStatement() {
  if (stmt_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

bool OdbcStatement::execute(const std::string &sql) {
  std::vector<SQLCHAR> text(sql.begin(), sql.end());
  text.push_back(0);
  SQLRETURN rc = SQLExecDirect(stmt_, text.data(), SQL_NTS);
  // SQL_NO_DATA is what ODBC 3 returns for a searched UPDATE or DELETE that touches no rows, so it
  // is not treated as a failure.
  if (!ok(rc) && rc != SQL_NO_DATA) {
    printDiagnostics(SQL_HANDLE_STMT, stmt_, sql.c_str());
    return false;
  }
  // Closes any cursor the statement opened, so the next SQLExecDirect on this handle can run.
  SQLFreeStmt(stmt_, SQL_CLOSE);
  return true;
}

// Runs again for every query because each result can have another shape. columns_ is rebuilt
// before any buffer address is handed to the driver, and it is not resized again until the next
// call.
bool OdbcStatement::bindColumns() {
  SQLSMALLINT count = 0;
  if (!ok(SQLNumResultCols(stmt_, &count))) {
    printDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLNumResultCols");
    return false;
  }
  columns_.clear();
  columns_.resize(static_cast<std::size_t>(count));
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!ok(SQLDescribeCol(stmt_, i, name, sizeof name, &nameLength, &sqlType, &size, &digits,
                           &nullable))) {
      printDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLDescribeCol");
      return false;
    }
    BoundColumn &column = columns_[i - 1];
    switch (sqlType) {
      case SQL_INTEGER:
      case SQL_SMALLINT:
      case SQL_TINYINT:
      case SQL_BIGINT:
        // Every integer type is bound as a 32-bit SQLINTEGER, which queryAndFetch reads back with
        // memcpy.
        column.cType = SQL_C_LONG;
        column.buffer.resize(sizeof(SQLINTEGER));
        break;
      case SQL_REAL:
        column.cType = SQL_C_FLOAT;
        column.buffer.resize(sizeof(SQLREAL));
        break;
      case SQL_FLOAT:  // double precision, as SQL_DOUBLE
      case SQL_DOUBLE:
        column.cType = SQL_C_DOUBLE;
        column.buffer.resize(sizeof(SQLDOUBLE));
        break;
      default:
        column.cType = SQL_C_CHAR;
        // The size comes from the column size, plus one byte for the terminator. CHAR(32) gives 33
        // bytes, while a size of 0 or above 4096 gives 4097.
        column.buffer.resize((size == 0 || size > kMaxCharBuffer ? kMaxCharBuffer : size) + 1);
    }
    if (!ok(SQLBindCol(stmt_, i, column.cType, column.buffer.data(),
                       static_cast<SQLLEN>(column.buffer.size()), &column.indicator))) {
      printDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLBindCol");
      return false;
    }
  }
  return true;
}

bool OdbcStatement::queryAndFetch(const char *sql, FetchTotals &totals) {
  SQLRETURN rc =
      SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql)), SQL_NTS);
  if (!ok(rc)) {
    printDiagnostics(SQL_HANDLE_STMT, stmt_, sql);
    return false;
  }
  if (!bindColumns()) return false;
  // The sum applies only to a first column bound as SQL_C_LONG. Any other first column leaves
  // firstColumnSum untouched.
  const bool sumFirst = !columns_.empty() && columns_[0].cType == SQL_C_LONG;
  for (;;) {
    rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) break;
    if (!ok(rc)) {
      printDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLFetch");
      return false;
    }
    // Totals are added to, never reset, so the caller must zero them before each query.
    ++totals.rows;
    // A NULL in the first column counts as a row but adds nothing to the sum.
    if (sumFirst && columns_[0].indicator != SQL_NULL_DATA) {
      SQLINTEGER value;
      // The buffer is a char vector, so memcpy reads the integer without relying on its alignment.
      std::memcpy(&value, columns_[0].buffer.data(), sizeof value);
      totals.firstColumnSum += value;
    }
  }
  // Closing the cursor and unbinding leaves the handle with no pointers into columns_ before the
  // next bindColumns clears it.
  SQLFreeStmt(stmt_, SQL_CLOSE);
  SQLFreeStmt(stmt_, SQL_UNBIND);
  return true;
}

}  // namespace kelpo::bench
