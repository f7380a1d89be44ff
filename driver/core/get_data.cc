// SQLGetData: one column of the current row, converted into the caller's
// C type. SQLFetch uses it for every bound column.
#include "column_lookup.h"
#include "column_value.h"
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "statement_calls.h"
#include "trace.h"
#include "type_map.h"

namespace kelpo::driver {

namespace {

// SQL_C_DEFAULT reads a column as the C type whose code is its SQL type's:
// text, a 32-bit integer or a double. A column of unknown type stays unread.
SQLSMALLINT defaultCType(STMT *stmt, SQLUSMALLINT icol) {
  FieldListEntry *field = nullptr;
  if (findColumn(stmt->result, icol, kMaxColumns, &field) != ColumnLookup::Found)
    return SQL_C_DEFAULT;
  int sqlType = columnTypeInfo(field->type, field->length).sqlType;
  return sqlType != 0 ? static_cast<SQLSMALLINT>(sqlType) : SQL_C_DEFAULT;
}

}  // namespace

SQLRETURN getColumnData(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLSMALLINT fCType, SQLPOINTER rgbValue,
                        SQLLEN cbValueMax, SQLLEN *pcbValue) {
  // SQLFetch comes here for every bound column of every row: the lines of
  // the full trace are not even formatted when they would not be written.
  const bool traced = TraceWanted(kTraceArg);
  if (traced) {
    TracePrintf(kTraceArg, "[SQLGetData]  lpstmt     = $%08lX", tracePointer(hstmt));
    TracePrintf(kTraceArg, "              icol       =  %5d", icol);
    TracePrintf(kTraceArg, "              fCType     = $%08lX",
                static_cast<unsigned long>(static_cast<long>(fCType)));
    TracePrintf(kTraceArg, "              rgbValue   = $%08lX", tracePointer(rgbValue));
    TracePrintf(kTraceArg, "              cbValueMax =  %5ld", static_cast<long>(cbValueMax));
    TracePrintf(kTraceArg, "              pcbValue   = $%08lX", tracePointer(pcbValue));
  }
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLGetData", "NULL == lpstmt");
  if (stmt->queryTemplate == nullptr || stmt->result == nullptr)
    return failWith(stmt, "SQLGetData", "S1010", "[SQLGetData] no prepared statement");
  if (icol == 0 || icol > kMaxColumns)
    return failWith(stmt, "SQLGetData", "S1002", "[SQLGetData] invalid column number");
  if (static_cast<int>(icol) > stmt->result->numFields)
    return failWith(stmt, "SQLGetData", "07005", "[SQLGetData] column not available");
  if (stmt->currentRow == nullptr)
    return failWith(stmt, "SQLGetData", "S1010", "[SQLGetData] no current row (fetch first)");
  if (static_cast<int>(icol) > stmt->currentRowWidth)
    return failWith(stmt, "SQLGetData", "07005", "[SQLGetData] column not available");

  const char *text = stmt->currentRow[icol - 1];
  if (traced && text != nullptr) TracePrintf(kTraceValue, "[SQLGetData] col %d -> %s", icol, text);
  if (fCType == SQL_C_DEFAULT) fCType = defaultCType(stmt, icol);
  switch (storeColumnValue(text, kUnknownLength, icol, fCType, rgbValue, cbValueMax, pcbValue)) {
    case TextNumber::NoNumber:
      return failWith(stmt, "SQLGetData", "22005", "[SQLGetData] error in assignment");
    case TextNumber::OutOfRange:
      return failWith(stmt, "SQLGetData", "22003", "[SQLGetData] numeric value out of range");
    case TextNumber::Converted: break;
  }
  return traced ? succeed("SQLGetData") : SQL_SUCCESS;
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT hstmt, SQLUSMALLINT icol,
                                                     SQLSMALLINT fCType, SQLPOINTER rgbValue,
                                                     SQLLEN cbValueMax, SQLLEN *pcbValue) {
  const EntryGuard entryGuard;
  return getColumnData(hstmt, icol, fCType, rgbValue, cbValueMax, pcbValue);
}

}  // namespace kelpo::driver
