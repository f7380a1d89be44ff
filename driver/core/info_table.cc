#include "info_table.h"

#include "connect_values.h"
#include "driver_profile.h"
#include "kelpo_version.h"
#include "records.h"

namespace kelpo::driver {

namespace {

#define TEXT(type, value) \
  { type, #type, InfoKind::Text, value, 0 }
#define SMALL(type, value) \
  { type, #type, InfoKind::Small, nullptr, value }
#define INTEGER(type, value) \
  { type, #type, InfoKind::Integer, nullptr, value }

// What a count or a length answers when there is no limit (or none known).
constexpr SQLUINTEGER kNoLimit = 0;
// What a bit mask answers when the driver offers none of its options.
constexpr SQLUINTEGER kNoOptions = 0;

// Name lengths the server decides are answered kNoLimit: clients size their
// name buffers by them and would cut longer names. The cursor and user
// limits are the driver's own fields.
constexpr InfoAnswer kAnswers[] = {
    TEXT(SQL_DRIVER_NAME, KELPO_DRIVER_FILE),
    TEXT(SQL_DRIVER_VER, KELPO_DRIVER_VER_TEXT),
    TEXT(SQL_ODBC_VER, "02.00"),
    TEXT(SQL_DRIVER_ODBC_VER, "02.00"),
    TEXT(SQL_DBMS_NAME, "mSQL"),
    {SQL_DBMS_VER, "SQL_DBMS_VER", InfoKind::ServerVersion, nullptr, 0},
    {SQL_SERVER_NAME, "SQL_SERVER_NAME", InfoKind::ServerName, nullptr, 0},  // asked by RODBC
    TEXT(SQL_IDENTIFIER_QUOTE_CHAR, " "),  // a blank: identifiers cannot be quoted
    TEXT(SQL_DATA_SOURCE_READ_ONLY, "N"),
    TEXT(SQL_ACCESSIBLE_TABLES, "N"),
    TEXT(SQL_ACCESSIBLE_PROCEDURES, "N"),
    TEXT(SQL_PROCEDURES, "N"),
    TEXT(SQL_EXPRESSIONS_IN_ORDERBY, "N"),
    TEXT(SQL_MULT_RESULT_SETS, "N"),
    TEXT(SQL_OUTER_JOINS, "N"),
    TEXT(SQL_ODBC_SQL_OPT_IEF, "N"),
    TEXT(SQL_ROW_UPDATES, "N"),
    TEXT(SQL_NEED_LONG_DATA_LEN, "N"),
    TEXT(SQL_LIKE_ESCAPE_CLAUSE, "N"),
    // The catalog calls take a backslash as their patterns' escape.
    TEXT(SQL_SEARCH_PATTERN_ESCAPE, "\\"),
    TEXT(SQL_OWNER_TERM, ""),
    TEXT(SQL_QUALIFIER_TERM, ""),
    TEXT(SQL_QUALIFIER_NAME_SEPARATOR, ""),
    TEXT(SQL_PROCEDURE_TERM, ""),
    TEXT(SQL_TABLE_TERM, "table"),
    TEXT(SQL_MAX_ROW_SIZE_INCLUDES_LONG, "N"),
    TEXT(SQL_COLUMN_ALIAS, "Y"),
    TEXT(SQL_CATALOG_NAME, "N"),  // asked by ODBC 3 clients too
    // pyodbc asks on connecting. SQLDescribeParam only guesses (the server
    // describes no parameters), so nobody should size parameters by it.
    TEXT(SQL_DESCRIBE_PARAMETER, "N"),

    SMALL(SQL_ACTIVE_CONNECTIONS, kNoLimit),
    SMALL(SQL_ACTIVE_STATEMENTS, kNoLimit),
    SMALL(SQL_CURSOR_COMMIT_BEHAVIOR, SQL_CB_PRESERVE),
    SMALL(SQL_CURSOR_ROLLBACK_BEHAVIOR, SQL_CB_PRESERVE),
    SMALL(SQL_TXN_CAPABLE, SQL_TC_NONE),
    SMALL(SQL_ODBC_API_CONFORMANCE, SQL_OAC_NONE),
    SMALL(SQL_ODBC_SAG_CLI_CONFORMANCE, SQL_OSCC_NOT_COMPLIANT),
    SMALL(SQL_ODBC_SQL_CONFORMANCE, SQL_OSC_MINIMUM),
    SMALL(SQL_MAX_COLUMN_NAME_LEN, kNoLimit),
    SMALL(SQL_MAX_TABLE_NAME_LEN, kNoLimit),
    SMALL(SQL_MAX_CURSOR_NAME_LEN, kCursorNameSize - 1),
    SMALL(SQL_MAX_USER_NAME_LEN, kUserLimit),
    SMALL(SQL_MAX_OWNER_NAME_LEN, kNoLimit),
    SMALL(SQL_MAX_QUALIFIER_NAME_LEN, kNoLimit),
    SMALL(SQL_MAX_PROCEDURE_NAME_LEN, kNoLimit),
    SMALL(SQL_MAX_IDENTIFIER_LEN, kNoLimit),
    // Columns beyond these cannot be bound or read.
    SMALL(SQL_MAX_COLUMNS_IN_SELECT, kMaxColumns),
    SMALL(SQL_MAX_COLUMNS_IN_GROUP_BY, kNoLimit),
    SMALL(SQL_MAX_COLUMNS_IN_ORDER_BY, kNoLimit),
    SMALL(SQL_MAX_COLUMNS_IN_INDEX, kNoLimit),
    SMALL(SQL_MAX_COLUMNS_IN_TABLE, kNoLimit),
    SMALL(SQL_MAX_TABLES_IN_SELECT, kNoLimit),
    SMALL(SQL_NON_NULLABLE_COLUMNS, SQL_NNC_NON_NULL),
    // Names match in any case and keep the case they were created with.
    SMALL(SQL_IDENTIFIER_CASE, SQL_IC_MIXED),
    SMALL(SQL_FILE_USAGE, SQL_FILE_NOT_SUPPORTED),
    SMALL(SQL_QUALIFIER_LOCATION, kNoOptions),

    INTEGER(SQL_MAX_STATEMENT_LEN, kMaxQueryText),  // after parameters are put in
    INTEGER(SQL_MAX_CHAR_LITERAL_LEN, kNoLimit),    // only the statement's own limit
    INTEGER(SQL_MAX_BINARY_LITERAL_LEN, kNoLimit),
    INTEGER(SQL_MAX_INDEX_SIZE, kNoLimit),
    INTEGER(SQL_MAX_ROW_SIZE, kNoLimit),
    INTEGER(SQL_FETCH_DIRECTION, SQL_FD_FETCH_NEXT),
    INTEGER(SQL_SCROLL_OPTIONS, SQL_SO_FORWARD_ONLY),
    INTEGER(SQL_SCROLL_CONCURRENCY, SQL_SCCO_READ_ONLY),
    INTEGER(SQL_GETDATA_EXTENSIONS, SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND),
    INTEGER(SQL_DEFAULT_TXN_ISOLATION, kNoOptions),
    INTEGER(SQL_TXN_ISOLATION_OPTION, kNoOptions),
    INTEGER(SQL_CONVERT_FUNCTIONS, kNoOptions),
    INTEGER(SQL_NUMERIC_FUNCTIONS, kNoOptions),
    INTEGER(SQL_STRING_FUNCTIONS, kNoOptions),
    INTEGER(SQL_SYSTEM_FUNCTIONS, kNoOptions),
    INTEGER(SQL_TIMEDATE_FUNCTIONS, kNoOptions),
    INTEGER(SQL_CONVERT_BIGINT, kNoOptions),
    INTEGER(SQL_CONVERT_BINARY, kNoOptions),
    INTEGER(SQL_CONVERT_BIT, kNoOptions),
    INTEGER(SQL_CONVERT_CHAR, kNoOptions),
    INTEGER(SQL_CONVERT_DATE, kNoOptions),
    INTEGER(SQL_CONVERT_DECIMAL, kNoOptions),
    INTEGER(SQL_CONVERT_DOUBLE, kNoOptions),
    INTEGER(SQL_CONVERT_FLOAT, kNoOptions),
    INTEGER(SQL_CONVERT_INTEGER, kNoOptions),
    INTEGER(SQL_CONVERT_LONGVARCHAR, kNoOptions),
    INTEGER(SQL_CONVERT_NUMERIC, kNoOptions),
    INTEGER(SQL_CONVERT_REAL, kNoOptions),
    INTEGER(SQL_CONVERT_SMALLINT, kNoOptions),
    INTEGER(SQL_CONVERT_TIME, kNoOptions),
    INTEGER(SQL_CONVERT_TIMESTAMP, kNoOptions),
    INTEGER(SQL_CONVERT_TINYINT, kNoOptions),
    INTEGER(SQL_CONVERT_VARBINARY, kNoOptions),
    INTEGER(SQL_CONVERT_VARCHAR, kNoOptions),
    INTEGER(SQL_CONVERT_LONGVARBINARY, kNoOptions),
    INTEGER(SQL_POSITIONED_STATEMENTS, kNoOptions),
    INTEGER(SQL_LOCK_TYPES, kNoOptions),
    INTEGER(SQL_POS_OPERATIONS, kNoOptions),
    INTEGER(SQL_BOOKMARK_PERSISTENCE, kNoOptions),
    INTEGER(SQL_STATIC_SENSITIVITY, kNoOptions),
    INTEGER(SQL_OWNER_USAGE, kNoOptions),
    INTEGER(SQL_QUALIFIER_USAGE, kNoOptions),
    INTEGER(SQL_ALTER_TABLE, kNoOptions),
};

#undef TEXT
#undef SMALL
#undef INTEGER

}  // namespace

const InfoAnswer *findInfoAnswer(SQLUSMALLINT type) {
  for (const InfoAnswer &answer : kAnswers)
    if (answer.type == type) return &answer;
  return nullptr;
}

}  // namespace kelpo::driver
