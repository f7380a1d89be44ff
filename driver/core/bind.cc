// SQLBindCol: ties an application buffer to a result column. The binding
// stays through later executions and closes of the statement, until the
// column is bound again, SQLFreeStmt with SQL_UNBIND forgets every binding,
// or the statement is dropped.
#include "c_type_codes.h"
#include "column_lookup.h"
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "trace.h"
#include "type_map.h"

namespace kelpo::driver {

namespace {

const char *sqlTypeWord(int sqlType) {
  switch (sqlType) {
    case SQL_INTEGER: return "SQL_INTEGER";
    case SQL_DOUBLE: return "SQL_DOUBLE";
    case SQL_CHAR: return "SQL_CHAR";
    default: return "SQL_UNKNOWN";
  }
}

// Bytes a character binding of a column needs: a character column's length;
// a number's display size and a NUL ("-2147483648" needs 12).
SQLLEN textLengthFor(const ColumnTypeInfo &type, int fieldLength) {
  switch (type.sqlType) {
    case SQL_CHAR: return fieldLength;
    case SQL_DOUBLE:
    case SQL_INTEGER: return type.displaySize + 1;
    default: return 0;
  }
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT hstmt, SQLUSMALLINT icol,
                                                     SQLSMALLINT fCType, SQLPOINTER rgbValue,
                                                     SQLLEN cbValueMax, SQLLEN *pcbValue) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLBindCol]  lpstmt     = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "              icol       =  %5d", icol);
  TracePrintf(kTraceArg, "              fCType     = $%08lX",
              static_cast<unsigned long>(static_cast<long>(fCType)));
  TracePrintf(kTraceArg, "              rgbValue   = $%08lX", tracePointer(rgbValue));
  TracePrintf(kTraceArg, "              cbValueMax =  %5ld", static_cast<long>(cbValueMax));
  TracePrintf(kTraceArg, "              pcbValue   = $%08lX", tracePointer(pcbValue));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLBindCol", "NULL == lpstmt");
  if (pcbValue != nullptr) *pcbValue = 0;
  if (stmt->queryTemplate == nullptr || stmt->result == nullptr)
    return failWith(stmt, "SQLBindCol", "S1010", "[SQLBindCol] no prepared statement");
  FieldListEntry *field = nullptr;
  ColumnLookup lookup = findColumn(stmt->result, icol, kMaxColumns, &field);
  if (lookup == ColumnLookup::BadNumber)
    return failWith(stmt, "SQLBindCol", "S1002", "[SQLBindCol] invalid column number");
  if (lookup == ColumnLookup::NotAvailable)
    return failWith(stmt, "SQLBindCol", "07005", "[SQLBindCol] column not available");

  int slot = icol - 1;
  ColumnTypeInfo type = columnTypeInfo(field->type, field->length);
  int sqlType = type.sqlType;
  stmt->colSqlType[slot] = sqlType;
  TracePrintf(kTraceDetail, "[SQLBindCol] SQL data type = %s", sqlTypeWord(sqlType));

  stmt->colCType[slot] = fCType;
  SQLLEN needed = -1;  // bytes the target must hold, when the caller's size matters
  const ResultCType *cType = findResultCType(fCType);
  if (fCType == SQL_C_DEFAULT) {
    TracePrintf(kTraceDetail, "[SQLBindCol] C data type   = SQL_C_DEFAULT");
    stmt->colCType[slot] = sqlType;
    needed = field->length;
    // A number is written whole as its C type, whatever length the server gave.
    const ResultCType *defaultType = findResultCType(static_cast<SQLSMALLINT>(sqlType));
    if (defaultType != nullptr && needed < defaultType->size) needed = defaultType->size;
  } else if (cType == nullptr) {
    TracePrintf(kTraceDetail, "[SQLBindCol] C data type   = SQL_C_UNKNOWN");
    stmt->colCType[slot] = 0;
  } else {
    TracePrintf(kTraceDetail, "[SQLBindCol] C data type   = %s", cType->traceName);
    if (cType->kind == CTypeKind::Text)
      needed = textLengthFor(type, field->length);
    else if (cType->kind == CTypeKind::Binary)
      needed = cbValueMax < 0 ? 0 : cbValueMax;  // raw bytes: as many as the buffer holds
    else
      stmt->colValueMax[slot] = cType->size;
  }
  if (needed >= 0) {
    stmt->colValueMax[slot] = needed;
    if (rgbValue != nullptr && cbValueMax < needed) {
      stmt->colValueMax[slot] = 0;
      msqlFieldSeek(stmt->result, 0);
      return failWith(stmt, "SQLBindCol", "S1090", "[SQLBindCol] result greater than allowed");
    }
  }
  if (stmt->colSqlType[slot] == 0 || stmt->colCType[slot] == 0) {
    stmt->colValue[slot] = nullptr;
    return failWith(stmt, "SQLBindCol", "S1003", "[SQLBindCol] unsupported C data type");
  }
  if (rgbValue != nullptr) stmt->colValue[slot] = rgbValue;
  TracePrintf(kTraceDetail, "[SQLBindCol] max. length   = %ld",
              static_cast<long>(stmt->colValueMax[slot]));
  if (pcbValue != nullptr) {
    stmt->colLengthPtr[slot] = pcbValue;
    *pcbValue = stmt->colValueMax[slot];
  }
  msqlFieldSeek(stmt->result, 0);
  return succeed("SQLBindCol");
}

}  // namespace kelpo::driver
