/*
 * Maps an ODBC option number to the kind of value it carries, by a linear search of one constant
 * table of option and kind pairs, with no other state. The table lists the statement options
 * first, which the connection calls also accept, and then the connection options. optionFits uses
 * the kind to decide which option methods may pass an option on: a number kind goes only through
 * the number methods, a text kind only through the text ones, an address kind through none, and
 * any number missing from the table through either.
 */
#include "option_kinds.h"

#include <sql.h>
#include <sqlext.h>

namespace kelpo {
namespace javabridge {

namespace {

// One table row: the option as the 16-bit number the 2.x calls take, and how its value travels.
struct OptionRow {
  uint16_t option;
  OptionKind kind;
};

constexpr OptionKind kNumber = OptionKind::number;
constexpr OptionKind kText = OptionKind::text;
constexpr OptionKind kAddress = OptionKind::address;

// Numbers written where sqlext.h has no name for them: the ODBC 3.8
// connection attributes that carry addresses, and the statement attributes
// of asynchronous notification.
constexpr uint16_t kDbcInfoToken = 118;
constexpr uint16_t kAsyncDbcEvent = 119;
constexpr uint16_t kAsyncDbcCallback = 120;
constexpr uint16_t kAsyncDbcContext = 121;
constexpr uint16_t kAsyncStmtCallback = 30;
constexpr uint16_t kAsyncStmtContext = 31;

// optionKind returns the first matching row, so if a number were listed twice, the earlier row's
// kind would be used.
constexpr OptionRow kOptions[] = {
    // Statement options (a connection passes them on to its statements).
    {SQL_QUERY_TIMEOUT, kNumber},
    {SQL_MAX_ROWS, kNumber},
    {SQL_NOSCAN, kNumber},
    {SQL_MAX_LENGTH, kNumber},
    {SQL_ASYNC_ENABLE, kNumber},
    {SQL_BIND_TYPE, kNumber},
    {SQL_CURSOR_TYPE, kNumber},
    {SQL_CONCURRENCY, kNumber},
    {SQL_KEYSET_SIZE, kNumber},
    {SQL_ROWSET_SIZE, kNumber},
    {SQL_SIMULATE_CURSOR, kNumber},
    {SQL_RETRIEVE_DATA, kNumber},
    {SQL_USE_BOOKMARKS, kNumber},
    {SQL_GET_BOOKMARK, kNumber},
    {SQL_ROW_NUMBER, kNumber},
    {SQL_ATTR_ENABLE_AUTO_IPD, kNumber},
    {SQL_ATTR_FETCH_BOOKMARK_PTR, kAddress},
    {SQL_ATTR_PARAM_BIND_OFFSET_PTR, kAddress},
    {SQL_ATTR_PARAM_BIND_TYPE, kNumber},
    {SQL_ATTR_PARAM_OPERATION_PTR, kAddress},
    {SQL_ATTR_PARAM_STATUS_PTR, kAddress},
    {SQL_ATTR_PARAMS_PROCESSED_PTR, kAddress},
    {SQL_ATTR_PARAMSET_SIZE, kNumber},
    {SQL_ATTR_ROW_BIND_OFFSET_PTR, kAddress},
    {SQL_ATTR_ROW_OPERATION_PTR, kAddress},
    {SQL_ATTR_ROW_STATUS_PTR, kAddress},
    {SQL_ATTR_ROWS_FETCHED_PTR, kAddress},
    {SQL_ATTR_ROW_ARRAY_SIZE, kNumber},
    {SQL_ATTR_ASYNC_STMT_EVENT, kAddress},
    {kAsyncStmtCallback, kAddress},
    {kAsyncStmtContext, kAddress},
    {SQL_ATTR_APP_ROW_DESC, kAddress},
    {SQL_ATTR_APP_PARAM_DESC, kAddress},
    {SQL_ATTR_IMP_ROW_DESC, kAddress},
    {SQL_ATTR_IMP_PARAM_DESC, kAddress},
    {SQL_ATTR_METADATA_ID, kNumber},
    // Connection options.
    {SQL_ACCESS_MODE, kNumber},
    {SQL_AUTOCOMMIT, kNumber},
    {SQL_LOGIN_TIMEOUT, kNumber},
    {SQL_OPT_TRACE, kNumber},
    {SQL_OPT_TRACEFILE, kText},
    {SQL_TRANSLATE_DLL, kText},
    {SQL_TRANSLATE_OPTION, kNumber},
    {SQL_TXN_ISOLATION, kNumber},
    {SQL_CURRENT_QUALIFIER, kText},
    {SQL_ODBC_CURSORS, kNumber},
    {SQL_QUIET_MODE, kAddress},  // a window handle
    {SQL_PACKET_SIZE, kNumber},
    {SQL_ATTR_CONNECTION_TIMEOUT, kNumber},
    {SQL_ATTR_DISCONNECT_BEHAVIOR, kNumber},
    {SQL_ATTR_ANSI_APP, kNumber},
    {SQL_ATTR_RESET_CONNECTION, kNumber},
    {SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, kNumber},
    {kDbcInfoToken, kAddress},
    {kAsyncDbcEvent, kAddress},
    {kAsyncDbcCallback, kAddress},
    {kAsyncDbcContext, kAddress},
    {SQL_ATTR_DRIVER_THREADING, kNumber},
    {SQL_ATTR_ENLIST_IN_DTC, kAddress},
    {SQL_ATTR_ENLIST_IN_XA, kAddress},
    {SQL_ATTR_CONNECTION_DEAD, kNumber},
    {SQL_ATTR_AUTO_IPD, kNumber},
};

}  // namespace

// A scan from the top: a row's position changes nothing for a number listed once.
// SQL_OPT_TRACEFILE gives text, so only the Str methods may pass it on.
OptionKind optionKind(uint16_t option) {
  for (const OptionRow &row : kOptions) {
    if (row.option == option) return row.kind;
  }
  // An unknown option is not refused: optionFits lets it through whichever method was called,
  // number or text.
  return OptionKind::unknown;
}

}  // namespace javabridge
}  // namespace kelpo
