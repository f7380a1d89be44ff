// Parameters: SQLSetParam and SQLBindParameter fill the statement's slots,
// SQLNumParams and SQLDescribeParam answer about the markers.
#include <cstring>
#include <limits>

#include "c_type_codes.h"
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "template.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// Character SQL types get their values written as strings, so that a text
// such as "0012" reaches a character column unchanged.
bool isCharacterSqlType(SQLSMALLINT type) {
  switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return true;
    default: return false;
  }
}

// The C type SQL_C_DEFAULT stands for with an SQL type; 0 when none fits.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return SQL_C_CHAR;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return SQL_C_WCHAR;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_TINYINT: return SQL_C_STINYINT;
    case SQL_BIGINT: return SQL_C_SBIGINT;
    case SQL_BIT: return SQL_C_BIT;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return SQL_C_BINARY;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_FLOAT:
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    default: return 0;
  }
}

// The template's conversion character for a C type SQLBindParameter takes,
// and the value's byte size (0 for text); 0 for a C type it refuses.
char conversionFor(SQLSMALLINT cType, SQLLEN *size) {
  switch (cType) {
    case SQL_C_CHAR:
    case kCharAliasCType:
    case SQL_C_BINARY:
    case SQL_C_WCHAR: *size = 0; return 's';
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG: *size = 4; return 'd';
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT: *size = 2; return 'd';
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_BIT: *size = 1; return 'd';
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT: *size = 8; return 'd';
    case SQL_C_FLOAT: *size = 4; return 'g';
    case SQL_C_DOUBLE: *size = 8; return 'g';
    default: return 0;
  }
}

// The marker group of parameter ipar, or null when there is none of that
// number (or it is beyond the slots).
char *markerGroup(STMT *stmt, SQLUSMALLINT ipar) {
  if (ipar == 0 || ipar > kMaxParams) return nullptr;
  long at = findMarkerGroup(stmt->queryTemplate, ipar);
  // findMarkerGroup gives an offset into the template, and a negative offset means there is no
  // such group.
  return at < 0 ? nullptr : stmt->queryTemplate + at;
}

// Writes the same delimiter at offsets 0 and 3 of the group; the callers store the conversion
// character at offset 2 afterwards.
void setDelimiters(char *group, char delimiter) {
  group[0] = delimiter;
  group[3] = delimiter;
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetParam(SQLHSTMT hstmt, SQLUSMALLINT ipar,
                                                      SQLSMALLINT fCType, SQLSMALLINT fSqlType,
                                                      SQLULEN cbColDef, SQLSMALLINT ibScale,
                                                      SQLPOINTER rgbValue, SQLLEN *pcbValue) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLSetParam] lpstmt   = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "              ipar     =  %5d", ipar);
  TracePrintf(kTraceArg, "              fCType   =  %5d", fCType);
  TracePrintf(kTraceArg, "              fSqlType =  %5d", fSqlType);
  TracePrintf(kTraceArg, "              cbColDef =  %5d", static_cast<int>(cbColDef));
  TracePrintf(kTraceArg, "              ibScale  =  %5d", ibScale);
  TracePrintf(kTraceArg, "              rgbValue = $%08lX", tracePointer(rgbValue));
  TracePrintf(kTraceArg, "              pcbValue = $%08lX", tracePointer(pcbValue));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLSetParam", "NULL == lpstmt");
  // Markers are looked up in the prepared template, so a statement without one has no groups to
  // set.
  if (stmt->queryTemplate == nullptr)
    return failWith(stmt, "SQLSetParam", "S1010",
                    "[SQLSetParam] must be called after SQLPrepare()");
  // Null for ipar 0, for ipar above kMaxParams, or for a number the template has no group for.
  char *group = markerGroup(stmt, ipar);
  if (group == nullptr)
    return failWith(stmt, "SQLSetParam", "S1093", "[SQLSetParam] invalid parameter number ipar");
  if (rgbValue == nullptr)
    return failWith(stmt, "SQLSetParam", "S1009", "[SQLSetParam] NULL == rgbValue");

  // Only SQL_CHAR gets quote delimiters here, so a VARCHAR value set this way can still go out
  // bare when it reads as a number. SQLBindParameter quotes every character type.
  setDelimiters(group, fSqlType == SQL_CHAR ? '\'' : ' ');
  // An SQL type that defaultCType cannot map gives 0, which reaches the default case and is
  // refused there with S1004.
  SQLSMALLINT cType = fCType == SQL_C_DEFAULT ? defaultCType(fSqlType) : fCType;
  int slot = ipar - 1;
  // cbColDef is unsigned, so an SQL_NTS passed in arrives wrapped and turns negative again as
  // SQLLEN.
  auto limit = static_cast<SQLLEN>(cbColDef);
  SQLSMALLINT slotCType = 0;  // 0: the value is read as this call's own forms
  // With slotCType 0, writeParamValue takes its SQLSetParam path. 's' means text up to a NUL and
  // the limit, 'd' a 32-bit int, and 'g' a float.
  switch (cType) {
    case SQL_C_CHAR:
    case kCharAliasCType:
    case SQL_C_BINARY:  // the bytes of a text, up to a NUL as characters are
      // With cbColDef 10, the stored length and limit are both 10. With SQL_NTS, the length is the
      // strlen at this call and the limit stays SQL_NTS, so the text is measured again when it is
      // written.
      if (limit < 0 && limit != SQL_NTS)
        return failWith(stmt, "SQLSetParam", "S1090",
                        "[SQLSetParam] invalid string or buffer length");
      group[2] = 's';
      stmt->paramLength[slot] =
          limit == SQL_NTS ? static_cast<SQLLEN>(std::strlen(static_cast<char *>(rgbValue)))
                           : limit;
      stmt->paramLimit[slot] = limit;
      break;
    case SQL_C_LONG:
    case SQL_C_SLONG:
      // SQL_C_LONG and SQL_C_SLONG keep slot C type 0 and are read as int32_t when written.
      group[2] = 'd';
      stmt->paramLength[slot] = 4;
      break;
    case SQL_C_FLOAT:
      // A float likewise keeps slot C type 0 and is formatted at %g precision when written.
      group[2] = 'g';
      stmt->paramLength[slot] = 4;
      break;
    default: {
      // Other numbers are read as SQLBindParameter reads them.
      SQLLEN size = 0;
      // SQL_C_DOUBLE, for example, gets 'g' and size 8 and keeps its C type in the slot.
      // writeParamValue then reads it through the bound path, where the missing indicator counts
      // as SQL_NTS.
      char conversion = conversionFor(cType, &size);
      // Text types that reach this point, such as SQL_C_WCHAR, get 's' from conversionFor and are
      // refused, as is any type for which it returns 0.
      if (conversion != 'd' && conversion != 'g')
        return failWith(stmt, "SQLSetParam", "S1004", "[SQLSetParam] invalid C data type");
      group[2] = conversion;
      stmt->paramLength[slot] = size;
      // The integer and float readers never look at this limit.
      stmt->paramLimit[slot] = 0;
      slotCType = cType;
      break;
    }
  }
  // The slot's pointers are stored only after every check has passed, so a refused call leaves
  // them as they were.
  stmt->paramValue[slot] = rgbValue;
  stmt->paramCType[slot] = slotCType;
  // With no indicator cell, a value set this way is never written as NULL.
  stmt->paramIndicatorPtr[slot] = nullptr;
  // pcbValue is kept in paramLengthPtr, a field that writeParamValue does not read.
  stmt->paramLengthPtr[slot] = pcbValue;
  return succeed("SQLSetParam");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT hstmt, SQLUSMALLINT ipar,
                                                           SQLSMALLINT fParamType,
                                                           SQLSMALLINT fCType, SQLSMALLINT fSqlType,
                                                           SQLULEN cbColDef, SQLSMALLINT ibScale,
                                                           SQLPOINTER rgbValue, SQLLEN cbValueMax,
                                                           SQLLEN *pcbValue) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLBindParameter] lpstmt     = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                   ipar       =  %5d", ipar);
  TracePrintf(kTraceArg, "                   fParamType =  %5d", fParamType);
  TracePrintf(kTraceArg, "                   fCType     =  %5d", fCType);
  TracePrintf(kTraceArg, "                   fSqlType   =  %5d", fSqlType);
  TracePrintf(kTraceArg, "                   cbColDef   =  %5lu",
              static_cast<unsigned long>(cbColDef));
  TracePrintf(kTraceArg, "                   ibScale    =  %5d", ibScale);
  TracePrintf(kTraceArg, "                   rgbValue   = $%08lX", tracePointer(rgbValue));
  TracePrintf(kTraceArg, "                   cbValueMax =  %5ld", static_cast<long>(cbValueMax));
  TracePrintf(kTraceArg, "                   pcbValue   = $%08lX", tracePointer(pcbValue));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLBindParameter", "NULL == lpstmt");
  if (stmt->queryTemplate == nullptr)
    return failWith(stmt, "SQLBindParameter", "S1010",
                    "[SQLBindParameter] must be called after SQLPrepare()");
  char *group = markerGroup(stmt, ipar);
  if (group == nullptr)
    return failWith(stmt, "SQLBindParameter", "S1093",
                    "[SQLBindParameter] invalid parameter number ipar");
  // Output parameters need procedures, which the server does not have; an
  // input/output one is used as input.
  if (fParamType != SQL_PARAM_INPUT && fParamType != SQL_PARAM_INPUT_OUTPUT)
    return failWith(stmt, "SQLBindParameter", "S1105", "[SQLBindParameter] invalid parameter type");
  // A null value buffer is fine when the length cell will say NULL.
  if (rgbValue == nullptr && pcbValue == nullptr)
    return failWith(stmt, "SQLBindParameter", "S1009", "[SQLBindParameter] NULL == rgbValue");
  // As in SQLSetParam, an SQL type that cannot be mapped yields 0, and conversionFor refuses it.
  SQLSMALLINT cType = fCType == SQL_C_DEFAULT ? defaultCType(fSqlType) : fCType;
  SQLLEN size = 0;
  // size is the value's byte width, 0 for text, and it becomes paramLength.
  char conversion = conversionFor(cType, &size);
  if (conversion == 0)
    return failWith(stmt, "SQLBindParameter", "S1004", "[SQLBindParameter] invalid C data type");

  int slot = ipar - 1;
  // Quoting follows the SQL type, not the C type. "0012" bound as SQL_VARCHAR stays a quoted
  // string, while the same SQL_C_CHAR text under SQL_INTEGER goes out bare as 0012.
  setDelimiters(group, isCharacterSqlType(fSqlType) ? '\'' : ' ');
  group[2] = conversion;
  stmt->paramValue[slot] = rgbValue;
  stmt->paramLength[slot] = size;
  stmt->paramLengthPtr[slot] = nullptr;  // the length cell is the caller's input
  stmt->paramCType[slot] = cType;
  // cbValueMax bounds the text read at execute time, and writeBoundText treats 0 or less as no
  // bound.
  stmt->paramLimit[slot] = cbValueMax;
  // The length cell is only stored here; writeParamValue reads it on each write, where it may hold
  // SQL_NULL_DATA, SQL_NTS or a byte count.
  stmt->paramIndicatorPtr[slot] = pcbValue;
  return succeed("SQLBindParameter");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT hstmt, SQLSMALLINT *pcpar) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLNumParams] lpstmt = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "               pcpar  = $%08lX", tracePointer(pcpar));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLNumParams", "NULL == lpstmt");
  // pcpar is checked before the template, so a null pcpar is reported even on an unprepared
  // statement.
  if (pcpar == nullptr)
    return failWith(stmt, "SQLNumParams", "S1009", "[SQLNumParams] NULL == pcpar");
  if (stmt->queryTemplate == nullptr)
    return failWith(stmt, "SQLNumParams", "S1010", "[SQLNumParams] no prepared statement");
  int count = countMarkers(stmt->queryTemplate);
  // The answer is an SQLSMALLINT, so a count above 32767 is reported as 32767.
  constexpr int kMostReported = std::numeric_limits<SQLSMALLINT>::max();
  *pcpar = static_cast<SQLSMALLINT>(count > kMostReported ? kMostReported : count);
  TracePrintf(kTraceValue, "[SQLNumParams] parameters = %d", *pcpar);
  return succeed("SQLNumParams");
}

// Every marker takes text; the server converts it to the column's type.
extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT hstmt, SQLUSMALLINT ipar,
                                                           SQLSMALLINT *pfSqlType,
                                                           SQLULEN *pcbParamDef,
                                                           SQLSMALLINT *pibScale,
                                                           SQLSMALLINT *pfNullable) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLDescribeParam] lpstmt      = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                   ipar        =  %5d", ipar);
  TracePrintf(kTraceArg, "                   pfSqlType   = $%08lX", tracePointer(pfSqlType));
  TracePrintf(kTraceArg, "                   pcbParamDef = $%08lX", tracePointer(pcbParamDef));
  TracePrintf(kTraceArg, "                   pibScale    = $%08lX", tracePointer(pibScale));
  TracePrintf(kTraceArg, "                   pfNullable  = $%08lX", tracePointer(pfNullable));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLDescribeParam", "NULL == lpstmt");
  if (stmt->queryTemplate == nullptr)
    return failWith(stmt, "SQLDescribeParam", "S1010", "[SQLDescribeParam] no prepared statement");
  // These are the same number checks that binding uses, so a marker beyond the slots cannot be
  // described.
  if (markerGroup(stmt, ipar) == nullptr)
    return failWith(stmt, "SQLDescribeParam", "S1093",
                    "[SQLDescribeParam] invalid parameter number ipar");
  // The answer depends neither on ipar nor on anything bound to the marker.
  constexpr SQLULEN kParamSize = 255;
  // Each output pointer is optional, and a null one is skipped.
  if (pfSqlType != nullptr) *pfSqlType = SQL_VARCHAR;
  if (pcbParamDef != nullptr) *pcbParamDef = kParamSize;
  if (pibScale != nullptr) *pibScale = 0;
  if (pfNullable != nullptr) *pfNullable = SQL_NULLABLE_UNKNOWN;
  TracePrintf(kTraceValue, "[SQLDescribeParam] SQL_VARCHAR, size %lu, scale 0, nullable unknown",
              static_cast<unsigned long>(kParamSize));
  return succeed("SQLDescribeParam");
}

}  // namespace kelpo::driver
