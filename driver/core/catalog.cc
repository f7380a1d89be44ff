// The catalog calls: SQLTables, SQLColumns, SQLStatistics, SQLPrimaryKeys,
// SQLSpecialColumns and SQLGetTypeInfo answer from the server's table and
// field lists; SQLForeignKeys, SQLProcedures, SQLProcedureColumns,
// SQLTablePrivileges and SQLColumnPrivileges answer empty results, as the
// server has none of these. Each answer becomes the statement's result set.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "allocation.h"
#include "caller_text.h"
#include "catalog_pattern.h"
#include "catalog_result.h"
#include "diag.h"
#include "driver_profile.h"
#include "entry_lock.h"
#include "export.h"
#include "result_limit.h"
#include "template.h"
#include "time_limits.h"
#include "trace.h"
#include "type_map.h"

namespace kelpo::driver {

namespace {

// The messages of one entry point; the recorded message must outlive the
// call, so each is a literal.
struct CatalogCall {
  // The entry point's name, used as the function label in failWith, succeed and the trace lines.
  const char *function;
  const char *noConnection;
  const char *inUse;
  const char *noMemory;
  const char *listFailed;
  const char *badLength;
  const char *badArgument;
};

// Builds every message of a CatalogCall from the entry point's name by joining string literals, so
// each text is a literal with static lifetime. For example, KELPO_CATALOG_CALL(SQLTables) gives
// noConnection "[SQLTables] no connection to database".
#define KELPO_CATALOG_CALL(fn)                                                          \
  CatalogCall {                                                                         \
#fn, "[" #fn "] no connection to database", "[" #fn "] statement already in use",   \
        "[" #fn "] memory allocation error", "[" #fn "] cannot read the catalog",       \
        "[" #fn "] invalid string or buffer length", "[" #fn "] invalid argument value" \
  }

// Thrown inside a catalog build when a list request fails; the client
// library's text is in the statement's detail buffer.
struct ListFailed {
  // The client library's failure kind. fieldsOf swallows Refused, and runCatalog passes the other
  // kinds to failureState together with "S1000" to choose the SQLSTATE.
  ClientFailure failure;
};

// The server's type names as CREATE TABLE takes them.
constexpr char kCharTypeName[] = "CHAR";
constexpr char kIntTypeName[] = "INT";
constexpr char kRealTypeName[] = "REAL";
// The longest CHAR column the driver describes in its type list.
constexpr int kMaxCharPrecision = 255;
// Byte lengths reported in the LENGTH column for INT and REAL, whatever length the server lists
// for the field.
constexpr int kIntegerBytes = 4;
constexpr int kRealBytes = 8;
// RADIX given for INTEGER and DOUBLE columns; text columns get null there.
constexpr int kDecimalRadix = 10;

// Catalog numbers travel as decimal text, because every value in a catalog row is a string.
std::string number(long value) { return std::to_string(value); }

// One entry of the server's field list, copied out before the list is released; a null field name
// becomes an empty string.
struct FieldInfo {
  std::string name;
  int type;
  int length;
  // Flag bits of the server, tested against FIELD_NOT_NULL and FIELD_SECOND_FLAG.
  int flags;
};

// The name clients know a field's type by, and its length in bytes.
const char *typeNameOf(int sqlType) {
  // A type other than these three gives an empty name, not null, so TYPE_NAME is an empty string
  // rather than SQL NULL.
  switch (sqlType) {
    case SQL_CHAR: return kCharTypeName;
    case SQL_INTEGER: return kIntTypeName;
    case SQL_DOUBLE: return kRealTypeName;
    default: return "";
  }
}

// Numbers have a fixed width; any other type keeps the length the server lists, e.g. a CHAR field
// listed with length 40 gives 40.
int byteLengthOf(int sqlType, int fieldLength) {
  switch (sqlType) {
    case SQL_INTEGER: return kIntegerBytes;
    case SQL_DOUBLE: return kRealBytes;
    default: return fieldLength;
  }
}

// Copies the client library's error text into the statement's buffer, so runCatalog can still
// report it, and classifies the failure from that same text.
ListFailed listFailure(STMT *stmt) {
  msqlCopyError(stmt->msqlErrorText);
  return {clientFailure(stmt->msqlErrorText)};
}

// The server's tables whose names match `pattern` (every table for none),
// in name order.
std::vector<std::string> tablesMatching(STMT *stmt, const CallerText &pattern) {
  // Both limits are applied before each list request, here and in fieldsOf.
  useQueryLimit(*stmt);
  useResultLimit(*stmt->dbc);
  ResultHandle *list = msqlListTables(stmt->dbc->msqlSocket);
  if (list == nullptr) throw listFailure(stmt);
  std::vector<std::string> names;
  // Rows with a null name are skipped. An empty pattern, whether absent or of zero length, keeps
  // every table.
  for (char **row = msqlNextRow(list); row != nullptr; row = msqlNextRow(list)) {
    if (row[0] == nullptr) continue;
    if (pattern.text.empty() || matchesPattern(pattern.text, row[0])) names.emplace_back(row[0]);
  }
  // The list can be released here because each name was already copied into a std::string.
  msqlReleaseResult(list);
  // Sorted so that SQLTables and SQLColumns return tables in byte order of their names, whatever
  // order the server lists them in.
  std::sort(names.begin(), names.end());
  return names;
}

// A name the request line can carry: no line end, no separator.
bool isRequestableName(std::string_view name) {
  // Empty names, and names holding a newline or a colon, are never sent. fieldsOf then answers
  // with no fields, just as for an unknown table; e.g. "a:b" gives none.
  return !name.empty() && name.find_first_of("\n:") == std::string_view::npos;
}

// The fields of `table`; none when the server knows no such table.
std::vector<FieldInfo> fieldsOf(STMT *stmt, std::string_view table) {
  std::vector<FieldInfo> fields;
  if (!isRequestableName(table)) return fields;
  // Copied because the client call takes a NUL-terminated name and the view need not end in one.
  std::string name(table);
  useQueryLimit(*stmt);
  useResultLimit(*stmt->dbc);
  ResultHandle *list = msqlListFields(stmt->dbc->msqlSocket, name.c_str());
  // A refused request gives an empty field list instead of an error. Any other failure leaves the
  // call as ListFailed, and the text is already in the statement's buffer.
  if (list == nullptr) {
    ListFailed failure = listFailure(stmt);
    if (failure.failure != ClientFailure::Refused) throw failure;
    return fields;  // a table the server does not know has no columns
  }
  for (FieldListEntry *field = msqlNextField(list); field != nullptr; field = msqlNextField(list))
    fields.push_back(
        {field->name != nullptr ? field->name : "", field->type, field->length, field->flags});
  msqlReleaseResult(list);
  return fields;
}

// Fields with FIELD_SECOND_FLAG set make up the key. SQLStatistics, SQLPrimaryKeys and
// SQLSpecialColumns report only these fields.
bool isUnique(const FieldInfo &field) { return (field.flags & FIELD_SECOND_FLAG) != 0; }

// Installs `result` as the statement's result set, in place of whatever
// was prepared: the statement now stands for the catalog answer.
SQLRETURN install(STMT *stmt, const CatalogCall &call, CatalogResult &result) {
  // The new empty template and the built result are both obtained before the statement is touched,
  // so a failure leaves it as it was. release() gives null when any field or row of the build
  // could not be added, and that is answered S1001 like a failed allocation.
  auto *tmpl = static_cast<char *>(allocateZeroed(templateSize("")));
  ResultHandle *handle = result.release();
  if (tmpl == nullptr || handle == nullptr) {
    std::free(tmpl);
    if (handle != nullptr) msqlReleaseResult(handle);
    return failWith(stmt, call.function, "S1001", call.noMemory);
  }
  // Only from here on is the statement changed: its template and any earlier result are replaced.
  writeTemplate("", tmpl);
  std::free(stmt->queryTemplate);
  stmt->queryTemplate = tmpl;
  if (stmt->result != nullptr) msqlReleaseResult(stmt->result);
  stmt->result = handle;
  // The fetch position is reset so the next fetch starts at the first catalog row, and rowCount
  // becomes the answer's row count.
  stmt->currentRow = nullptr;
  stmt->currentRowWidth = 0;
  stmt->rowsFetched = 0;
  stmt->rowCount = handle->numRows;
  TracePrintf(kTraceDetail, "[%s] rows = %d", call.function, handle->numRows);
  return succeed(call.function);
}

// The checks every catalog call makes, the build of its rows, and the
// result's installation. `texts` are the call's text arguments.
template <typename Build>
SQLRETURN runCatalog(SQLHSTMT hstmt, const CatalogCall &call, CatalogShape shape,
                     std::initializer_list<CallerText> texts, Build build) {
  // The checks run in a fixed order: handle, connection, a statement in use, then argument
  // lengths. Nothing is built until all of them pass.
  TracePrintf(kTraceArg, "[%s] lpstmt = $%08lX", call.function, tracePointer(hstmt));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr || stmt->dbc == nullptr)
    return invalidHandle(call.function, "NULL == lpstmt");
  // A negative socket is taken as no open connection (40003).
  if (stmt->dbc->msqlSocket < 0) return failWith(stmt, call.function, "40003", call.noConnection);
  // A statement holding both a template and a result is refused with 24000 rather than having its
  // result replaced.
  if (stmt->queryTemplate != nullptr && stmt->result != nullptr)
    return failWith(stmt, call.function, "24000", call.inUse);
  // Any text argument with a negative length other than SQL_NTS gives S1090 before any request
  // reaches the server.
  for (const CallerText &text : texts)
    if (!text.validLength) return failWith(stmt, call.function, "S1090", call.badLength);
  try {
    // A step that fails inside CatalogResult does not throw; install learns of it through
    // release().
    CatalogResult result(shape);
    build(stmt, result);
    return install(stmt, call, result);
  } catch (const ListFailed &failure) {
    return failWithDetail(stmt, call.function, failureState(failure.failure, "S1000"),
                          call.listFailed, stmt->msqlErrorText);
  } catch (const std::bad_alloc &) {
    return failWith(stmt, call.function, "S1001", call.noMemory);
  }
}

CallerText textArg(SQLCHAR *text, SQLSMALLINT length) { return callerText(text, length); }

// A call that names one table (not a pattern) and answers from its fields.
template <typename Rows>
SQLRETURN runTableCall(SQLHSTMT hstmt, const CatalogCall &call, CatalogShape shape,
                       const CallerText &qualifier, const CallerText &owner,
                       const CallerText &table, Rows rows) {
  // A null table name is an invalid argument (S1009); callerText always gives a null pointer a
  // valid length, so every null table name lands here. A null hstmt skips this check and gets
  // runCatalog's invalid-handle answer instead.
  if (hstmt != nullptr && table.given == false && table.validLength) {
    TracePrintf(kTraceArg, "[%s] lpstmt = $%08lX", call.function, tracePointer(hstmt));
    return failWith(static_cast<STMT *>(hstmt), call.function, "S1009", call.badArgument);
  }
  return runCatalog(hstmt, call, shape, {qualifier, owner, table},
                    [&](STMT *stmt, CatalogResult &result) {
                      // The one named table is looked up as given, not as a pattern. An unknown or
                      // unrequestable name yields no fields, and each of the three callers then
                      // adds no rows.
                      std::vector<FieldInfo> fields = fieldsOf(stmt, table.text);
                      rows(std::string(table.text), fields, result);
                    });
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT hstmt, SQLCHAR *szTableQualifier,
                                                    SQLSMALLINT cbTableQualifier,
                                                    SQLCHAR *szTableOwner, SQLSMALLINT cbTableOwner,
                                                    SQLCHAR *szTableName, SQLSMALLINT cbTableName,
                                                    SQLCHAR *szTableType, SQLSMALLINT cbTableType) {
  const EntryGuard entryGuard;
  // Static, so the messages are built once on the first call.
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLTables);
  // Qualifier and owner are read only so that their lengths can be checked; tables are matched by
  // name pattern alone.
  CallerText qualifier = textArg(szTableQualifier, cbTableQualifier);
  CallerText owner = textArg(szTableOwner, cbTableOwner);
  CallerText table = textArg(szTableName, cbTableName);
  CallerText types = textArg(szTableType, cbTableType);
  return runCatalog(
      hstmt, call, kTablesShape, {qualifier, owner, table, types},
      [&](STMT *stmt, CatalogResult &result) {
        // "%" as the type with nothing else asks for the list of table types.
        if (types.text == "%" && qualifier.text.empty() && owner.text.empty() &&
            table.text.empty()) {
          // One row naming the only type, TABLE, with every other column null.
          result.addRow({std::nullopt, std::nullopt, std::nullopt, "TABLE", std::nullopt});
          return;
        }
        // A type list that is given, non-empty and names neither TABLE nor % gives an empty
        // result; e.g. "'VIEW'" gives no rows, while "view,table" lists the tables.
        if (types.given && !types.text.empty() && !listsTableType(types.text)) return;
        for (const std::string &name : tablesMatching(stmt, table))
          result.addRow({std::nullopt, std::nullopt, name, "TABLE", std::nullopt});
      });
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT hstmt, SQLCHAR *szTableQualifier,
                                                     SQLSMALLINT cbTableQualifier,
                                                     SQLCHAR *szTableOwner,
                                                     SQLSMALLINT cbTableOwner, SQLCHAR *szTableName,
                                                     SQLSMALLINT cbTableName, SQLCHAR *szColumnName,
                                                     SQLSMALLINT cbColumnName) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLColumns);
  CallerText qualifier = textArg(szTableQualifier, cbTableQualifier);
  CallerText owner = textArg(szTableOwner, cbTableOwner);
  CallerText table = textArg(szTableName, cbTableName);
  CallerText column = textArg(szColumnName, cbColumnName);
  return runCatalog(
      hstmt, call, kColumnsShape, {qualifier, owner, table, column},
      [&](STMT *stmt, CatalogResult &result) {
        // Sends one field-list request per matching table; a refused request gives no columns for
        // that table instead of failing the call.
        for (const std::string &name : tablesMatching(stmt, table)) {
          for (const FieldInfo &field : fieldsOf(stmt, name)) {
            // The column pattern is matched with case. An absent or empty pattern keeps every
            // field.
            if (!column.text.empty() && !matchesPattern(column.text, field.name)) continue;
            ColumnTypeInfo type = columnTypeInfo(field.type, field.length);
            const bool isInteger = type.sqlType == SQL_INTEGER;
            const bool isNumber = isInteger || type.sqlType == SQL_DOUBLE;
            const bool notNull = (field.flags & FIELD_NOT_NULL) != 0;
            // Values are in kColumnsShape order. SCALE is "0" only for INTEGER, RADIX is 10 for
            // INTEGER and DOUBLE, and NULLABLE comes from FIELD_NOT_NULL; e.g. a not-null field
            // mapped to SQL_INTEGER gives LENGTH 4, SCALE 0, RADIX 10 and SQL_NO_NULLS.
            result.addRow({std::nullopt, std::nullopt, name, field.name, number(type.sqlType),
                           typeNameOf(type.sqlType), number(type.precision),
                           number(byteLengthOf(type.sqlType, field.length)),
                           isInteger ? CatalogValue("0") : std::nullopt,
                           isNumber ? CatalogValue(number(kDecimalRadix)) : std::nullopt,
                           number(notNull ? SQL_NO_NULLS : SQL_NULLABLE), std::nullopt});
          }
        }
      });
}

// The unique columns (the server's key) form the one index a table can
// show; it gets the key's name below.
constexpr char kKeyName[] = "PRIMARY";

// The last two arguments, uniqueness and accuracy, are not read.
extern "C" KELPO_EXPORT SQLRETURN SQL_API
SQLStatistics(SQLHSTMT hstmt, SQLCHAR *szTableQualifier, SQLSMALLINT cbTableQualifier,
              SQLCHAR *szTableOwner, SQLSMALLINT cbTableOwner, SQLCHAR *szTableName,
              SQLSMALLINT cbTableName, SQLUSMALLINT, SQLUSMALLINT) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLStatistics);
  return runTableCall(
      hstmt, call, kStatisticsShape, textArg(szTableQualifier, cbTableQualifier),
      textArg(szTableOwner, cbTableOwner), textArg(szTableName, cbTableName),
      [](const std::string &table, const std::vector<FieldInfo> &fields, CatalogResult &result) {
        // An unknown table gives no rows at all, not even the table-statistics row.
        if (fields.empty()) return;
        // Every index is unique, so SQL_INDEX_UNIQUE and SQL_INDEX_ALL agree.
        result.addRow({std::nullopt, std::nullopt, table, std::nullopt, std::nullopt, std::nullopt,
                       number(SQL_TABLE_STAT)});
        // Key columns are numbered from 1 in the order the server lists fields, all under kKeyName
        // with NON_UNIQUE "0"; e.g. unique fields id then code give SEQ_IN_INDEX 1 and 2.
        int sequence = 0;
        for (const FieldInfo &field : fields) {
          if (!isUnique(field)) continue;
          result.addRow({std::nullopt, std::nullopt, table, "0", std::nullopt, kKeyName,
                         number(SQL_INDEX_OTHER), number(++sequence), field.name, "A"});
        }
      });
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(
    SQLHSTMT hstmt, SQLCHAR *szTableQualifier, SQLSMALLINT cbTableQualifier, SQLCHAR *szTableOwner,
    SQLSMALLINT cbTableOwner, SQLCHAR *szTableName, SQLSMALLINT cbTableName) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLPrimaryKeys);
  return runTableCall(
      hstmt, call, kPrimaryKeysShape, textArg(szTableQualifier, cbTableQualifier),
      textArg(szTableOwner, cbTableOwner), textArg(szTableName, cbTableName),
      [](const std::string &table, const std::vector<FieldInfo> &fields, CatalogResult &result) {
        // KEY_SEQ counts unique fields only, from 1; a table with no unique field gives no rows.
        int sequence = 0;
        for (const FieldInfo &field : fields)
          if (isUnique(field))
            result.addRow(
                {std::nullopt, std::nullopt, table, field.name, number(++sequence), kKeyName});
      });
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSpecialColumns(
    SQLHSTMT hstmt, SQLUSMALLINT fColType, SQLCHAR *szTableQualifier, SQLSMALLINT cbTableQualifier,
    SQLCHAR *szTableOwner, SQLSMALLINT cbTableOwner, SQLCHAR *szTableName, SQLSMALLINT cbTableName,
    SQLUSMALLINT, SQLUSMALLINT fNullable) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLSpecialColumns);
  return runTableCall(
      hstmt, call, kSpecialColumnsShape, textArg(szTableQualifier, cbTableQualifier),
      textArg(szTableOwner, cbTableOwner), textArg(szTableName, cbTableName),
      [&](const std::string &, const std::vector<FieldInfo> &fields, CatalogResult &result) {
        // No column changes by itself when a row is updated.
        if (fColType != SQL_BEST_ROWID) return;
        // Only key fields qualify. When the caller asks for SQL_NO_NULLS, key fields without
        // FIELD_NOT_NULL are dropped as well.
        for (const FieldInfo &field : fields) {
          if (!isUnique(field)) continue;
          if (fNullable == SQL_NO_NULLS && (field.flags & FIELD_NOT_NULL) == 0) continue;
          ColumnTypeInfo type = columnTypeInfo(field.type, field.length);
          // Every row has SCOPE SQL_SCOPE_SESSION and PSEUDO_COLUMN SQL_PC_NOT_PSEUDO, while SCALE
          // is "0" only for INTEGER.
          result.addRow({number(SQL_SCOPE_SESSION), field.name, number(type.sqlType),
                         typeNameOf(type.sqlType), number(type.precision),
                         number(byteLengthOf(type.sqlType, field.length)),
                         type.sqlType == SQL_INTEGER ? CatalogValue("0") : std::nullopt,
                         number(SQL_PC_NOT_PSEUDO)});
        }
      });
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT hstmt, SQLSMALLINT fSqlType) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLGetTypeInfo);
  // There is no text argument to check, and the server is never asked; the rows come from the
  // fixed table below.
  return runCatalog(hstmt, call, kTypeInfoShape, {}, [&](STMT *, CatalogResult &result) {
    struct TypeRow {
      int fieldType;
      int precision;
      const char *prefix;
      const char *createParams;
    };
    // In the order of their SQL type codes: CHAR, INTEGER, REAL (SQL_DOUBLE).
    const TypeRow rows[] = {{msql::wire::kCharType, kMaxCharPrecision, "'", "length"},
                            {msql::wire::kIntType, 0, nullptr, nullptr},
                            {profile::kRealFieldType, 0, nullptr, nullptr}};
    for (const TypeRow &row : rows) {
      // The CHAR row passes kMaxCharPrecision as the field length, and the number rows pass 0.
      ColumnTypeInfo type = columnTypeInfo(row.fieldType, row.precision);
      // e.g. SQL_INTEGER keeps only the INT row, while a type with no row here gives an empty
      // result.
      if (fSqlType != SQL_ALL_TYPES && fSqlType != type.sqlType) continue;
      // An absent literal prefix or create-params value becomes SQL NULL rather than an empty
      // string.
      auto text = [](const char *t) { return t != nullptr ? CatalogValue(t) : std::nullopt; };
      const bool isText = type.sqlType == SQL_CHAR;
      // The prefix fills both LITERAL_PREFIX and LITERAL_SUFFIX. UNSIGNED_ATTRIBUTE and
      // AUTO_INCREMENT are null for CHAR, MONEY is "0" for every row, and the scale bounds are "0"
      // only for INTEGER.
      result.addRow({typeNameOf(type.sqlType), number(type.sqlType), number(type.precision),
                     text(row.prefix), text(row.prefix), text(row.createParams),
                     number(SQL_NULLABLE), number(type.caseSensitive), number(type.searchable),
                     isText ? std::nullopt : CatalogValue(number(type.isUnsigned)), "0",
                     isText ? std::nullopt : CatalogValue("0"), std::nullopt,
                     type.sqlType == SQL_INTEGER ? CatalogValue("0") : std::nullopt,
                     type.sqlType == SQL_INTEGER ? CatalogValue("0") : std::nullopt});
    }
  });
}

// The calls that find nothing on this server: their results have the
// columns and no rows.
namespace {
// Still runs the handle, connection and in-use checks and installs a result with the shape's
// columns, so the answer can be described and fetched like any other. The callers' text arguments
// are not read, so their lengths are never checked.
SQLRETURN runEmptyCatalog(SQLHSTMT hstmt, const CatalogCall &call, CatalogShape shape) {
  return runCatalog(hstmt, call, shape, {}, [](STMT *, CatalogResult &) {});
}
}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT hstmt, SQLCHAR *, SQLSMALLINT,
                                                         SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                                                         SQLSMALLINT, SQLCHAR *, SQLSMALLINT,
                                                         SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                                                         SQLSMALLINT) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLForeignKeys);
  return runEmptyCatalog(hstmt, call, kForeignKeysShape);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT hstmt, SQLCHAR *, SQLSMALLINT,
                                                        SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                                                        SQLSMALLINT) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLProcedures);
  return runEmptyCatalog(hstmt, call, kProceduresShape);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT hstmt, SQLCHAR *,
                                                              SQLSMALLINT, SQLCHAR *, SQLSMALLINT,
                                                              SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                                                              SQLSMALLINT) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLProcedureColumns);
  return runEmptyCatalog(hstmt, call, kProcedureColumnsShape);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT hstmt, SQLCHAR *, SQLSMALLINT,
                                                             SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                                                             SQLSMALLINT) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLTablePrivileges);
  return runEmptyCatalog(hstmt, call, kTablePrivilegesShape);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT hstmt, SQLCHAR *,
                                                              SQLSMALLINT, SQLCHAR *, SQLSMALLINT,
                                                              SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                                                              SQLSMALLINT) {
  const EntryGuard entryGuard;
  static const CatalogCall call = KELPO_CATALOG_CALL(SQLColumnPrivileges);
  return runEmptyCatalog(hstmt, call, kColumnPrivilegesShape);
}

}  // namespace kelpo::driver
