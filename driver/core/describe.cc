// Result description: SQLNumResultCols, SQLDescribeCol, SQLColAttributes.
// They read the column descriptions of the statement's result set and never
// talk to the server.
#include <cstring>

#include "column_lookup.h"
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "trace.h"
#include "type_map.h"

namespace kelpo::driver {

namespace {

// Attribute codes that sql.h and sqlext.h leave unnamed but applications
// ask for (sqlpeek's attribute table names them the same way).
constexpr SQLUSMALLINT kColumnSchemaName = 19;
constexpr SQLUSMALLINT kColumnCatalogName = 20;
constexpr SQLUSMALLINT kColumnDistinctType = 1250;

// Attributes the driver knows nothing about; they get an empty text.
constexpr SQLUSMALLINT kEmptyTextAttributes[] = {SQL_COLUMN_TABLE_NAME,     SQL_COLUMN_OWNER_NAME,
                                                 SQL_COLUMN_QUALIFIER_NAME, kColumnSchemaName,
                                                 kColumnCatalogName,        kColumnDistinctType};

// SQLDescribeCol and SQLColAttributes take any column number the result
// has, beyond the kMaxColumns that can be bound.
constexpr unsigned kAnyColumnNumber = 0xFFFF;

// A linear scan over the six codes. SQLColAttributes answers these with a single NUL and leaves
// pcbDesc unwritten.
bool isEmptyTextAttribute(SQLUSMALLINT code) {
  for (SQLUSMALLINT c : kEmptyTextAttributes)
    if (c == code) return true;
  return false;
}

// Descriptor field identifiers of the newer interface that driver managers
// pass through unchanged; the others share their numbers with SQL_COLUMN_*.
bool isNumericDescriptorField(SQLUSMALLINT code) {
  switch (code) {
    case SQL_DESC_COUNT:
    case SQL_DESC_TYPE:
    case SQL_DESC_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_NULLABLE:
    case SQL_DESC_UNNAMED:
    case SQL_DESC_OCTET_LENGTH: return true;
    default: return false;
  }
}

// Text descriptor fields go through textAttribute and copyAttributeText, the same path as the
// named SQL_COLUMN_* text codes.
bool isTextDescriptorField(SQLUSMALLINT code) {
  switch (code) {
    case SQL_DESC_NAME:
    case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME: return true;
    default: return false;
  }
}

// Every code in the contiguous SQL_COLUMN_TYPE to SQL_COLUMN_SEARCHABLE range counts as numeric,
// including those that numericAttribute answers with 0.
bool isNumericAttribute(SQLUSMALLINT code) {
  return code == SQL_COLUMN_COUNT || (code >= SQL_COLUMN_TYPE && code <= SQL_COLUMN_SEARCHABLE) ||
         isNumericDescriptorField(code);
}

// SQL_COLUMN_NAME and SQL_COLUMN_LABEL are both answered with the field name through
// textAttribute's default case.
bool isTextAttribute(SQLUSMALLINT code) {
  return code == SQL_COLUMN_NAME || code == SQL_COLUMN_TYPE_NAME || code == SQL_COLUMN_LABEL ||
         isEmptyTextAttribute(code) || isTextDescriptorField(code);
}

// Copies at most max-1 characters and zero-fills the rest of the first
// max-1 bytes; a text that fills them gets its NUL in the last byte.
size_t copyAttributeText(const char *text, char *target, SQLSMALLINT max) {
  // The caller must pass max > 0; SQLColAttributes ensures this by rejecting cbDescMax <= 0. For
  // example, "abc" with max 8 gives room 7: three bytes are copied and bytes 3 to 6 are zeroed,
  // leaving byte 7 untouched. "abcdefgh" with max 5 copies "abcd", puts the NUL at byte 4 and
  // returns 4.
  auto room = static_cast<size_t>(max) - 1;
  size_t length = strnlen(text, room);
  std::memcpy(target, text, length);
  std::memset(target + length, 0, room - length);
  if (length == room) target[room] = '\0';
  return length;
}

// Reports a failed column lookup for the entry point `function`.
SQLRETURN lookupFailure(STMT *stmt, ColumnLookup lookup, const char *function,
                        const char *badNumber, const char *notAvailable) {
  // Only BadNumber maps to S1002; every other failed lookup is reported as 07005.
  if (lookup == ColumnLookup::BadNumber) return failWith(stmt, function, "S1002", badNumber);
  return failWith(stmt, function, "07005", notAvailable);
}

SQLLEN numericAttribute(SQLUSMALLINT code, const ResultHandle &result, const FieldListEntry &field,
                        const ColumnTypeInfo &type) {
  switch (code) {
    case SQL_COLUMN_COUNT:
    // The column count comes from the result, whatever column was asked for.
    case SQL_DESC_COUNT: return result.numFields;
    // Characters of a text column; digits of a number.
    case SQL_DESC_LENGTH: return type.sqlType == SQL_CHAR ? field.length : type.precision;
    case SQL_DESC_PRECISION: return type.precision;
    case SQL_COLUMN_TYPE:
    case SQL_DESC_TYPE: return type.sqlType;
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_OCTET_LENGTH: return field.length;
    case SQL_COLUMN_PRECISION: return type.precision;
    case SQL_COLUMN_DISPLAY_SIZE: return type.displaySize;
    case SQL_COLUMN_NULLABLE:
    // The column is reported as non-nullable only when the server flagged it FIELD_NOT_NULL.
    case SQL_DESC_NULLABLE: return (field.flags & FIELD_NOT_NULL) ? SQL_NO_NULLS : SQL_NULLABLE;
    case SQL_COLUMN_UNSIGNED: return type.isUnsigned;
    // Updatability is always reported as unknown.
    case SQL_COLUMN_UPDATABLE: return SQL_ATTR_READWRITE_UNKNOWN;
    case SQL_COLUMN_CASE_SENSITIVE: return type.caseSensitive;
    case SQL_COLUMN_SEARCHABLE: return type.searchable;
    case SQL_DESC_UNNAMED:
      // A null name and an empty name both count as unnamed.
      return field.name != nullptr && field.name[0] != '\0' ? SQL_NAMED : SQL_UNNAMED;
    default: return 0;  // scale, money, auto increment
  }
}

// A text attribute that is not always empty.
const char *textAttribute(SQLUSMALLINT code, const FieldListEntry &field,
                          const ColumnTypeInfo &type) {
  switch (code) {
    case SQL_COLUMN_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME: return type.typeName;
    case SQL_DESC_LITERAL_PREFIX:
    // Only text columns get a quote as their literal prefix and suffix; numeric columns get empty
    // strings.
    case SQL_DESC_LITERAL_SUFFIX: return type.sqlType == SQL_CHAR ? "'" : "";
    case SQL_DESC_BASE_TABLE_NAME: return "";                 // as SQL_COLUMN_TABLE_NAME
    // This default case covers SQL_COLUMN_NAME, SQL_COLUMN_LABEL, SQL_DESC_NAME and
    // SQL_DESC_BASE_COLUMN_NAME; a null field name becomes "".
    default: return field.name != nullptr ? field.name : "";  // the names and the label
  }
}

}  // namespace

// The count is taken from the prepared statement's result without contacting the server. A
// prepared statement with no result set reports 0 columns and succeeds.
extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT hstmt, SQLSMALLINT *pccol) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLNumResultCols]  lpstmt = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                   *pccol  = $%08lX", tracePointer(pccol));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLNumResultCols", "NULL == lpstmt");
  if (pccol == nullptr)
    return failWith(stmt, "SQLNumResultCols", "S1009", "[SQLNumResultCols] pccol must not be NULL");
  *pccol = 0;
  // *pccol has already been zeroed, so a caller that ignores the S1010 failure still reads 0.
  if (stmt->queryTemplate == nullptr)
    return failWith(stmt, "SQLNumResultCols", "S1010", "[SQLNumResultCols] no prepared statement");
  *pccol = stmt->result != nullptr ? static_cast<SQLSMALLINT>(stmt->result->numFields) : 0;
  TracePrintf(kTraceValue, "[SQLNumResultCols] columns = %d", *pccol);
  return succeed("SQLNumResultCols");
}

// Fills whichever outputs are non-null from one column of the result. Every output is zeroed
// first, so an early failure never leaves stale values behind.
extern "C" KELPO_EXPORT SQLRETURN SQL_API
SQLDescribeCol(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLCHAR *szColName, SQLSMALLINT cbColNameMax,
               SQLSMALLINT *pcbColName, SQLSMALLINT *pfSqlType, SQLULEN *pcbColDef,
               SQLSMALLINT *pibScale, SQLSMALLINT *pfNullable) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLDescribeCol]  lpstmt       = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                  icol         =  %3d", icol);
  TracePrintf(kTraceArg, "                  *szColName   = $%08lX", tracePointer(szColName));
  // Going through long before unsigned long makes a negative cbColNameMax appear in the trace in
  // its sign-extended form.
  TracePrintf(kTraceArg, "                  cbColNameMax = $%08lX",
              static_cast<unsigned long>(static_cast<long>(cbColNameMax)));
  TracePrintf(kTraceArg, "                  *pcbColName  = $%08lX", tracePointer(pcbColName));
  TracePrintf(kTraceArg, "                  *pfSqlType   = $%08lX", tracePointer(pfSqlType));
  TracePrintf(kTraceArg, "                  *pcbColDef   = $%08lX", tracePointer(pcbColDef));
  TracePrintf(kTraceArg, "                  *pibScale    = $%08lX", tracePointer(pibScale));
  TracePrintf(kTraceArg, "                  *pfNullable  = $%08lX", tracePointer(pfNullable));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLDescribeCol", "NULL == lpstmt");

  if (szColName != nullptr && cbColNameMax > 0) szColName[0] = '\0';
  if (pcbColName != nullptr) *pcbColName = 0;
  if (pfSqlType != nullptr) *pfSqlType = 0;
  if (pibScale != nullptr) *pibScale = 0;
  if (pfNullable != nullptr) *pfNullable = 0;
  if (pcbColDef != nullptr) *pcbColDef = 0;
  // Unlike SQLNumResultCols, a prepared statement without a result set fails here with S1010.
  if (stmt->queryTemplate == nullptr || stmt->result == nullptr)
    return failWith(stmt, "SQLDescribeCol", "S1010", "[SQLDescribeCol] no prepared statement");
  FieldListEntry *field = nullptr;
  ColumnLookup lookup = findColumn(stmt->result, icol, kAnyColumnNumber, &field);
  if (lookup != ColumnLookup::Found)
    return lookupFailure(stmt, lookup, "SQLDescribeCol", "[SQLDescribeCol] invalid column number",
                         "[SQLDescribeCol] column not available");

  // The whole buffer is zeroed first and at most room-1 bytes are copied, so the name always ends
  // in a NUL. Truncation raises no warning, and pcbColName gets the copied length. For example,
  // "price" with cbColNameMax 4 gives "pri" and a length of 3.
  if (szColName != nullptr && cbColNameMax > 0) {
    auto room = static_cast<size_t>(cbColNameMax);
    std::memset(szColName, 0, room);
    const char *name = field->name != nullptr ? field->name : "";
    size_t length = strnlen(name, room - 1);
    std::memcpy(szColName, name, length);
    TracePrintf(kTraceValue, "[SQLDescribeCol] name of col.  = %s",
                reinterpret_cast<char *>(szColName));
    if (pcbColName != nullptr) *pcbColName = static_cast<SQLSMALLINT>(length);
  }
  ColumnTypeInfo type = columnTypeInfo(field->type, field->length);
  if (pfSqlType != nullptr) {
    // Only integer, double and char types are accepted; any other fails with S1097 after the name
    // has already been written. The check runs only when pfSqlType is non-null.
    switch (type.sqlType) {
      case SQL_INTEGER: TracePrintf(kTraceValue, "[SQLDescribeCol] SQL_INTEGER"); break;
      case SQL_DOUBLE: TracePrintf(kTraceValue, "[SQLDescribeCol] SQL_DOUBLE"); break;
      case SQL_CHAR: TracePrintf(kTraceValue, "[SQLDescribeCol] SQL_CHAR"); break;
      default:
        return failWith(stmt, "SQLDescribeCol", "S1097",
                        "[SQLDescribeCol] invalid column type detected");
    }
    *pfSqlType = static_cast<SQLSMALLINT>(type.sqlType);
  }
  if (pcbColDef != nullptr) {
    *pcbColDef = static_cast<SQLULEN>(type.precision < 0 ? 0 : type.precision);
    TracePrintf(kTraceValue, "[SQLDescribeCol] max col. len. = %d", type.precision);
  }
  if (pibScale != nullptr) {
    *pibScale = 0;
    TracePrintf(kTraceValue, "[SQLDescribeCol] column scale  = %d", 0);
  }
  if (pfNullable != nullptr) {
    bool notNull = (field->flags & FIELD_NOT_NULL) != 0;
    *pfNullable = notNull ? SQL_NO_NULLS : SQL_NULLABLE;
    TracePrintf(kTraceValue, "[SQLDescribeCol] NULLs allowed = %s", notNull ? "no" : "yes");
  }
  // Success leaves the result's field cursor at the first column; each failure path returns before
  // this line.
  msqlFieldSeek(stmt->result, 0);
  return succeed("SQLDescribeCol");
}

// Answers one attribute for one column, through pfDesc for numeric codes or through rgbDesc for
// text codes. All validation happens before any output is written, so a failed call writes
// nothing.
extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLColAttributes(SQLHSTMT hstmt, SQLUSMALLINT icol,
                                                           SQLUSMALLINT fDescType,
                                                           SQLPOINTER rgbDesc,
                                                           SQLSMALLINT cbDescMax,
                                                           SQLSMALLINT *pcbDesc, SQLLEN *pfDesc) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLColAttributes]  lpstmt     = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                    icol       =  %5d", icol);
  TracePrintf(kTraceArg, "                    fDescType  = $%08lX",
              static_cast<unsigned long>(fDescType));
  TracePrintf(kTraceArg, "                    rgbDesc    = $%08lX", tracePointer(rgbDesc));
  TracePrintf(kTraceArg, "                    cbDescMax  =  %5d", cbDescMax);
  TracePrintf(kTraceArg, "                    pcbDesc    = $%08lX", tracePointer(pcbDesc));
  TracePrintf(kTraceArg, "                    pfDesc     = $%08lX", tracePointer(pfDesc));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLColAttributes", "NULL == lpstmt");
  if (stmt->queryTemplate == nullptr || stmt->result == nullptr)
    return failWith(stmt, "SQLColAttributes", "S1010", "[SQLColAttributes] no prepared statement");
  FieldListEntry *field = nullptr;
  ColumnLookup lookup = findColumn(stmt->result, icol, kAnyColumnNumber, &field);
  if (lookup != ColumnLookup::Found)
    return lookupFailure(stmt, lookup, "SQLColAttributes",
                         "[SQLColAttributes] invalid column number",
                         "[SQLColAttributes] column not available");

  // rgbDesc is used only as a text buffer; numeric attributes never write through it.
  auto *text = static_cast<char *>(rgbDesc);
  if (isNumericAttribute(fDescType)) {
    if (pfDesc == nullptr)
      return failWith(stmt, "SQLColAttributes", "S1090", "[SQLColAttributes] NULL == pfDesc");
  } else if (isTextAttribute(fDescType)) {
    // This check also guarantees copyAttributeText gets cbDescMax > 0. The empty-text attributes
    // need a buffer too, even though they write only one byte.
    if (text == nullptr || cbDescMax <= 0)
      return failWith(stmt, "SQLColAttributes", "S1090", "[SQLColAttributes] NULL == rgbDesc");
  } else {
    // A code that is neither numeric nor text fails with S1091.
    return failWith(stmt, "SQLColAttributes", "S1091",
                    "[SQLColAttributes] invalid fDescType value");
  }

  ColumnTypeInfo type = columnTypeInfo(field->type, field->length);
  // For numeric attributes pcbDesc is left unwritten.
  if (isNumericAttribute(fDescType)) {
    *pfDesc = numericAttribute(fDescType, *stmt->result, *field, type);
  } else if (isEmptyTextAttribute(fDescType)) {
    text[0] = '\0';
  } else {
    const char *value = textAttribute(fDescType, *field, type);
    // pcbDesc gets the copied length, which is at most cbDescMax-1, so a cut text gives no sign
    // that it was truncated.
    size_t length = copyAttributeText(value, text, cbDescMax);
    if (pcbDesc != nullptr) *pcbDesc = static_cast<SQLSMALLINT>(length);
  }

  if (TraceWanted(kTraceValue)) {
    // These four formats end in "\n" on purpose: each value line is followed
    // by an empty line in the trace, as it always has been.
    // For a numeric attribute rgbDesc was not written: show no more of it
    // than the caller said it holds.
    size_t shown =
        text == nullptr || cbDescMax <= 0 ? 0 : strnlen(text, static_cast<size_t>(cbDescMax));
    if (text == nullptr)
      TracePrintf(kTraceValue, "[SQLColAttributes] rgbDesc = '%s'\n", "<NULL>");
    else
      TracePrintf(kTraceValue, "[SQLColAttributes] rgbDesc = '%.*s'\n", static_cast<int>(shown),
                  text);
    // When the call did not write pcbDesc or pfDesc, the trace shows whatever value the caller
    // left there; a null pointer prints as 0.
    TracePrintf(kTraceValue, "[SQLColAttributes] pcbDesc = %5d\n", pcbDesc ? *pcbDesc : 0);
    TracePrintf(kTraceValue, "[SQLColAttributes] pfDesc  = %5d\n",
                pfDesc ? static_cast<int>(*pfDesc) : 0);
  }
  // As in SQLDescribeCol, success leaves the field cursor back at the first column.
  msqlFieldSeek(stmt->result, 0);
  return succeed("SQLColAttributes");
}

}  // namespace kelpo::driver
