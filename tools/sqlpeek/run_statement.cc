/*
 * Runs one SQL statement on an open connection and dumps what the driver reports about it to
 * standard output. runStatement allocates, prepares and executes the statement, printing each
 * failure's error block and carrying on, then prints the row and column counts. showColumn
 * describes each shown column, binds a text buffer from a per-statement ColumnTable and lists its
 * attributes. showRows then fetches every row into those buffers and prints them, before the
 * buffers are released and the statement dropped.
 */
#include "run_statement.h"

#include <sqlext.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "column_buffer.h"
#include "column_tables.h"
#include "show_sql_error.h"

namespace kelpo::sqlpeek {
namespace {

// Entry 0 stays unused so that the index is the column number.
using ColumnTable = std::array<ColumnBuffer, kMaxShownColumns + 1>;

struct ColumnDescription {
  SQLCHAR name[80];  // 79 bytes are offered, the last one stays NUL
  SQLSMALLINT sqlType;
  SQLULEN precision;
  SQLSMALLINT scale;
  SQLSMALLINT nullable;
};

constexpr SQLSMALLINT kNameMax = 79;
constexpr SQLSMALLINT kAttributeTextMax = 256;

void printQuoted(std::string_view text) {
  std::printf("'%.*s' ", static_cast<int>(text.size()), text.data());
}

// Describes, binds and dumps one column.
void showColumn(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLUSMALLINT column,
                ColumnBuffer &buffer) {
  std::printf("  [%03u] ", static_cast<unsigned>(column));
  std::fflush(stdout);

  ColumnDescription d{};
  SQLSMALLINT nameLength = 0;
  SQLRETURN rc = SQLDescribeCol(stmt, column, d.name, kNameMax, &nameLength, &d.sqlType,
                                &d.precision, &d.scale, &d.nullable);
  if (rc != SQL_SUCCESS) showSqlError(env, dbc, stmt, rc, kSiteDescribeCol);
  // Success with info still counts as a usable description, but it prints an error block too,
  // since only plain success skips it.
  bool described = (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO);
  if (!described) {
    // Whatever a failed call left behind means nothing.
    d = ColumnDescription{};
    d.nullable = SQL_NULLABLE_UNKNOWN;
    std::memcpy(d.name, "<unknown>", sizeof "<unknown>");
  }
  d.name[kNameMax] = '\0';

  std::printf("%s type=%s precision=%llu scaling=%d nullable=%s\n",
              reinterpret_cast<char *>(d.name), typeName(d.sqlType),
              static_cast<unsigned long long>(d.precision), d.scale, d.nullable ? "YES" : "NO");

  // The buffer is sized from the reported precision, and columnBufferSize is also told whether the
  // description succeeded. Once bound, the buffer is refilled by each SQLFetch in showRows.
  if (buffer.allocate(columnBufferSize(d.precision, described))) {
    // No length indicator: the tool shows text only. A column the driver
    // would not bind shows "<ERROR>" rather than an empty buffer's ''.
    rc = SQLBindCol(stmt, column, SQL_C_CHAR, buffer.data.get(), static_cast<SQLLEN>(buffer.size),
                    nullptr);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) buffer.release();
  }

  char text[kAttributeTextMax];
  for (const ColumnAttribute &attribute : kColumnAttributes) {
    // Both outputs are reset before every call, so an attribute the driver leaves unfilled prints
    // as -1 with empty text rather than the previous attribute's values.
    text[0] = '\0';
    SQLLEN number = -1;
    SQLSMALLINT textLength = 0;
    rc = SQLColAttributes(stmt, column, static_cast<SQLUSMALLINT>(attribute.number), text,
                          kAttributeTextMax, &textLength, &number);
    // Only plain success prints an attribute line; success with info gets just the error block.
    if (rc != SQL_SUCCESS) {
      showSqlError(env, dbc, stmt, rc, kSiteColAttributes);
      continue;
    }
    std::string_view shown(text, strnlen(text, sizeof text));
    std::printf("    %30s ==> %5lld '%.*s'\n", attribute.label, static_cast<long long>(number),
                static_cast<int>(shown.size()), shown.data());
  }
}

void showRows(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, int columns, const ColumnTable &buffers) {
  std::printf("\nresults:\n");
  SQLRETURN rc;
  // Each fetch fills the buffers bound in showColumn. The loop stops at the first result that is
  // neither success nor success with info, and the switch reports which one it was.
  while ((rc = SQLFetch(stmt)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    std::printf("  --> ");
    for (int column = 1; column <= columns; ++column) {
      if (buffers[column].data)
        printQuoted(buffers[column].text());
      else
        printQuoted("<ERROR>");
      std::fflush(stdout);
    }
    std::printf(" <--\n");
  }
  switch (rc) {
    case SQL_NO_DATA_FOUND: std::printf("SQL_NO_DATA_FOUND\n"); break;
    case SQL_INVALID_HANDLE: std::printf("SQL_INVALID_HANDLE\n"); break;
    case SQL_ERROR:
      std::printf("SQL_ERROR\n");
      showSqlError(env, dbc, stmt, rc, kSiteFetch);
      break;
    default: std::printf("unknown iRC = %d\n", rc); break;
  }
}

}  // namespace

int runStatement(SQLHENV env, SQLHDBC dbc, const char *text) {
  // A null or empty text returns -1 before any handle is allocated; main never sends one, since it
  // stops at an empty line.
  if (text == nullptr || *text == '\0') return -1;

  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLAllocStmt(dbc, &stmt);
  if (rc != SQL_SUCCESS) showSqlError(env, dbc, stmt, rc, kSiteAllocStmt);
  rc = SQLPrepare(stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(text)), SQL_NTS);
  if (rc != SQL_SUCCESS) showSqlError(env, dbc, stmt, rc, kSitePrepare);
  rc = SQLExecute(stmt);
  if (rc != SQL_SUCCESS) showSqlError(env, dbc, stmt, rc, kSiteExecute);

  SQLLEN rowCount = 0;
  if (SQLRowCount(stmt, &rowCount) != SQL_SUCCESS) rowCount = -1;
  std::printf("number of rows affected    : %lld\n", static_cast<long long>(rowCount));

  SQLSMALLINT columnCount = 0;
  if (SQLNumResultCols(stmt, &columnCount) == SQL_SUCCESS) {
    std::printf("number of columns returned : %d\n", columnCount);
  } else {
    // A failed column count is treated as zero columns, so no column or row section is printed.
    columnCount = 0;
    std::printf("number of columns returned : %d\n", -1);
  }

  if (columnCount > 0) {
    int shown = columnCount;
    // With 100 result columns, only columns 1 to 63 are described, bound and fetched; the rest
    // stay unbound.
    if (shown > kMaxShownColumns) {
      shown = kMaxShownColumns;
      std::printf("only the first %d of %d columns are shown\n", kMaxShownColumns, columnCount);
    }
    ColumnTable buffers;
    std::printf("result columns:\n");
    for (int column = 1; column <= shown; ++column)
      showColumn(env, dbc, stmt, static_cast<SQLUSMALLINT>(column), buffers[column]);
    showRows(env, dbc, stmt, shown, buffers);
    for (ColumnBuffer &buffer : buffers) buffer.release();
  }

  rc = SQLFreeStmt(stmt, SQL_DROP);
  if (rc != SQL_SUCCESS) showSqlError(env, dbc, stmt, rc, kSiteFreeStmt);
  // SQL_SUCCESS is zero, so main reports an execution error only when dropping the statement does
  // not return plain success, whatever the prepare or execute gave.
  return rc;
}

}  // namespace kelpo::sqlpeek
