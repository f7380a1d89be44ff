// SQLFetch, SQLExtendedFetch and SQLRowCount. The cursor moves forward one
// row at a time; each bound column is converted through SQLGetData's code.
#include <cstring>

#include "column_value.h"
#include "diag.h"
#include "driver_profile.h"
#include "entry_lock.h"
#include "export.h"
#include "statement_calls.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// Writes the values of the current row into the bound columns. Without the
// full trace a value goes straight to storeColumnValue; one that fails, or
// any value with the trace on, goes through SQLGetData's code, which writes
// its lines and records why it failed.
SQLRETURN storeBoundColumns(STMT *stmt, const uint32_t *lengths, int columns, bool traced) {
  SQLRETURN outcome = SQL_SUCCESS;
  // Nothing the values are written to can be the statement's own record,
  // but the compiler cannot know: the row is read once.
  char *const *row = stmt->currentRow;
  const int width = traced ? 0 : stmt->currentRowWidth;
  for (int i = 0; i < columns; ++i) {
    SQLPOINTER target = stmt->colValue[i];
    if (target == nullptr) continue;
    const auto icol = static_cast<SQLUSMALLINT>(i + 1);
    const auto fCType = static_cast<SQLSMALLINT>(stmt->colCType[i]);
    if (i < width) {
      size_t length = lengths != nullptr ? lengths[i] : kUnknownLength;
      if (storeColumnValue(row[i], length, icol, fCType, target, stmt->colValueMax[i],
                           stmt->colLengthPtr[i]) == TextNumber::Converted)
        continue;
    }
    SQLRETURN rc =
        getColumnData(stmt, icol, fCType, target, stmt->colValueMax[i], stmt->colLengthPtr[i]);
    if (rc != SQL_SUCCESS) {
      // A number too large for its target keeps its own state; any other
      // failed column is an error in assignment.
      bool outOfRange = std::strcmp(stmt->sqlState, "22003") == 0;
      const char *message =
          outOfRange ? "[SQLFetch] numeric value out of range" : "[SQLFetch] error in assignment";
      recordError(stmt, outOfRange ? "22003" : "22005", message);
      TracePrintf(kTraceError, "%s", message);
      outcome = SQL_ERROR;
    }
  }
  return outcome;
}

// SQLFetch, with `traced` telling whether the full trace is on: checked once
// per row by the entry point.
SQLRETURN fetchRow(SQLHSTMT hstmt, bool traced, bool *rowFetched) {
  *rowFetched = false;
  if (traced) TracePrintf(kTraceArg, "[SQLFetch]  lpstmt = $%08lX", tracePointer(hstmt));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLFetch", "NULL == lpstmt");
  if (stmt->queryTemplate == nullptr || stmt->result == nullptr)
    return failWith(stmt, "SQLFetch", "S1010", "[SQLFetch] no prepared statement");

  ResultHandle *result = stmt->result;
  // SQL_MAX_ROWS ends the result early; the rows behind the limit stay unread.
  const bool limitReached = stmt->maxRows != 0 && stmt->rowsFetched >= stmt->maxRows;
  int width = result->rowCursor != nullptr ? result->rowCursor->width : 0;
  stmt->currentRow = limitReached ? nullptr : msqlNextRow(result);
  stmt->currentRowWidth = stmt->currentRow != nullptr ? width : 0;
  if (stmt->currentRow == nullptr) {
    TracePrintf(kTraceReturn, "[SQLFetch] SQL_NO_DATA_FOUND");
    return SQL_NO_DATA_FOUND;
  }
  *rowFetched = true;
  stmt->rowsFetched += 1;

  // Nothing here moves or reads the field cursor, and every reader rewinds
  // it first: the rewinds around the row only show as API trace lines.
  const bool rewind = msqlTracing(DEBUG_API);
  if (rewind) msqlFieldSeek(result, 0);
  int columns = result->numFields < kMaxColumns ? result->numFields : kMaxColumns;
  // The byte counts the row storage keeps spare the numbers a search.
  SQLRETURN outcome = storeBoundColumns(stmt, msqlRowLengths(result), columns, traced);
  if (traced) {
    TracePrintf(kTraceDetail, "[SQLFetch] columns with result parameters = %d",
                columns < 0 ? 0 : columns);
    TracePrintf(kTraceDetail, "[SQLFetch] columns total                  = %d", kMaxColumns);
  }
  if (rewind) msqlFieldSeek(result, 0);
  if (outcome == SQL_ERROR) {
    TracePrintf(kTraceReturn, "[SQLFetch] SQL_ERROR (%s)", stmt->sqlState);
    return SQL_ERROR;
  }
  return traced ? succeed("SQLFetch") : SQL_SUCCESS;
}

}  // namespace

SQLRETURN fetchStatement(SQLHSTMT hstmt, bool *rowFetched) {
  // Lines of the full trace are skipped unformatted when it is off.
  return fetchRow(hstmt, TraceWanted(kTraceArg), rowFetched);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT hstmt) {
  const EntryGuard entryGuard;
  bool rowFetched;
  return fetchStatement(hstmt, &rowFetched);
}

// A forward-only cursor with a rowset of one row: SQL_FETCH_NEXT is SQLFetch.
extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT hstmt, SQLUSMALLINT fFetchType,
                                                           SQLLEN irow, SQLULEN *pcrow,
                                                           SQLUSMALLINT *rgfRowStatus) {
  const EntryGuard entryGuard;
  const bool traced = TraceWanted(kTraceArg);
  if (traced) {
    TracePrintf(kTraceArg, "[SQLExtendedFetch] lpstmt       = $%08lX", tracePointer(hstmt));
    TracePrintf(kTraceArg, "                   fFetchType   =  %5d", fFetchType);
    TracePrintf(kTraceArg, "                   irow         =  %5ld", static_cast<long>(irow));
    TracePrintf(kTraceArg, "                   pcrow        = $%08lX", tracePointer(pcrow));
    TracePrintf(kTraceArg, "                   rgfRowStatus = $%08lX", tracePointer(rgfRowStatus));
  }
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLExtendedFetch", "NULL == lpstmt");
  if (pcrow != nullptr) *pcrow = 0;
  if (fFetchType != SQL_FETCH_NEXT)
    return failWith(stmt, "SQLExtendedFetch", "S1106",
                    "[SQLExtendedFetch] fetch type out of range (only SQL_FETCH_NEXT)");

  bool rowFetched = false;
  SQLRETURN rc = fetchRow(stmt, traced, &rowFetched);
  if (rowFetched) {
    if (pcrow != nullptr) *pcrow = 1;
    if (rgfRowStatus != nullptr)
      rgfRowStatus[0] = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_ERROR;
  }
  switch (rc) {
    case SQL_SUCCESS: return traced ? succeed("SQLExtendedFetch") : SQL_SUCCESS;
    case SQL_NO_DATA_FOUND:
      TracePrintf(kTraceReturn, "[SQLExtendedFetch] SQL_NO_DATA_FOUND");
      return rc;
    default:
      TracePrintf(kTraceReturn, "[SQLExtendedFetch] SQL_ERROR (%s)", stmt->sqlState);
      return rc;
  }
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT hstmt, SQLLEN *pcrow) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLRowCount]  lpstmt = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "              *pcrow  = $%08lX", tracePointer(pcrow));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLRowCount", "NULL == lpstmt");
  if (pcrow == nullptr)
    return failWith(stmt, "SQLRowCount", "S1009", "[SQLRowCount] pcrow must not be NULL");
  *pcrow = 0;
  // A result set's rows, else what the query call answered. Where that call
  // answers no count, only a result set's rows are known (and traced).
  if (stmt->result != nullptr)
    *pcrow = stmt->result->numRows;
  else if (profile::kQueryReturnsCount)
    *pcrow = stmt->rowCount;
  if (stmt->result != nullptr || profile::kQueryReturnsCount)
    TracePrintf(kTraceValue, "[SQLRowCount] rows    = %d", static_cast<int>(*pcrow));
  return succeed("SQLRowCount");
}

}  // namespace kelpo::driver
