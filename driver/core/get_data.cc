// SQLGetData: one column of the current row, converted into the caller's
// C type. SQLFetch uses it for every bound column.
#include <cstring>

#include "convert.h"
#include "diag.h"
#include "export.h"
#include "statement_calls.h"
#include "trace.h"

namespace {

constexpr SQLSMALLINT kCharAlias = 16;

// An SQL NULL: the length cell says so and the target gets an empty value.
void writeNull(SQLUSMALLINT icol, SQLSMALLINT fCType, SQLPOINTER rgbValue, SQLLEN cbValueMax,
               SQLLEN *pcbValue) {
  TracePrintf(kTraceDetail, "[SQLGetData] NULL statement in column %d", icol);
  if (pcbValue != nullptr) *pcbValue = SQL_NULL_DATA;
  if (rgbValue == nullptr) return;
  switch (fCType) {
    case SQL_C_LONG:
    case SQL_C_SLONG: {
      int32_t zero = 0;
      std::memcpy(rgbValue, &zero, sizeof zero);
      TracePrintf(kTraceDetail, "           (SQL_C_INTEGER)");
      break;
    }
    case SQL_C_FLOAT:
      std::memset(rgbValue, 0, 4);
      TracePrintf(kTraceDetail, "           (SQL_C_REAL)");
      break;
    case SQL_C_DOUBLE:
      std::memset(rgbValue, 0, 8);
      break;
    case SQL_C_CHAR:
    case kCharAlias:
      if (cbValueMax > 0) static_cast<char *>(rgbValue)[0] = '\0';
      TracePrintf(kTraceDetail, "           (SQL_C_(DB)CHAR)");
      break;
    default:
      if (cbValueMax > 0) static_cast<char *>(rgbValue)[0] = '\0';
      break;
  }
}

void convertText(const char *text, SQLSMALLINT fCType, SQLPOINTER rgbValue, SQLLEN cbValueMax,
                 SQLLEN *pcbValue) {
  SQLLEN length = SQL_NULL_DATA;
  switch (fCType) {
    case SQL_C_CHAR:
    case kCharAlias:
      length = rgbValue != nullptr ? textToChar(text, static_cast<char *>(rgbValue), cbValueMax) : 0;
      break;
    case SQL_C_LONG:
    case SQL_C_SLONG: {
      int32_t value = textToInteger(text);
      if (rgbValue != nullptr) std::memcpy(rgbValue, &value, sizeof value);
      length = 4;
      break;
    }
    case SQL_C_FLOAT: {
      float value;
      if (rgbValue != nullptr) {
        std::memcpy(&value, rgbValue, sizeof value);
        if (textToFloat(text, &value)) std::memcpy(rgbValue, &value, sizeof value);
      }
      length = 4;
      break;
    }
    case SQL_C_DOUBLE: {
      double value;
      if (rgbValue != nullptr) {
        std::memcpy(&value, rgbValue, sizeof value);
        if (textToDouble(text, &value)) std::memcpy(rgbValue, &value, sizeof value);
      }
      length = 8;
      break;
    }
    default:
      break;  // no conversion: no data
  }
  if (pcbValue != nullptr) *pcbValue = length;
}

}  // namespace

SQLRETURN getColumnData(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLSMALLINT fCType,
                        SQLPOINTER rgbValue, SQLLEN cbValueMax, SQLLEN *pcbValue) {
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
  if (text == nullptr) {
    writeNull(icol, fCType, rgbValue, cbValueMax, pcbValue);
  } else {
    if (traced) TracePrintf(kTraceValue, "[SQLGetData] col %d -> %s", icol, text);
    convertText(text, fCType, rgbValue, cbValueMax, pcbValue);
  }
  return traced ? succeed("SQLGetData") : SQL_SUCCESS;
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT hstmt, SQLUSMALLINT icol,
                                                     SQLSMALLINT fCType, SQLPOINTER rgbValue,
                                                     SQLLEN cbValueMax, SQLLEN *pcbValue) {
  return getColumnData(hstmt, icol, fCType, rgbValue, cbValueMax, pcbValue);
}
