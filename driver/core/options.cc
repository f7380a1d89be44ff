// SQLSetConnectOption, SQLGetConnectOption, SQLSetStmtOption and
// SQLGetStmtOption, and SQLSetStmtAttr and SQLGetStmtAttr on the statement
// options. option_rules.cc decides; this file checks the handles, stores
// what is kept and reports the outcome.
//
// The attribute calls are here for unixODBC: its wide SQLSetStmtAttrW
// (Qt's QODBC sets the cursor type with it) answers IM001 for a driver
// without SQLSetStmtAttr rather than turning to SQLSetStmtOption, and its
// SQLSetConnectAttr refuses SQL_ATTR_CONNECTION_TIMEOUT (pyodbc's
// Connection.timeout) itself for a driver without SQLSetConnectAttr, and
// drops it when set before connecting. They make no ODBC 3 driver of this
// one; that takes SQLAllocHandle.
#include <cstdint>
#include <cstring>
#include <limits>

#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "option_rules.h"
#include "records.h"
#include "time_limits.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// The messages of one entry point, one per refusal.
struct OptionTexts {
  const char *function;
  const char *valueChanged;
  const char *notCapable;
  const char *badValue;
  const char *outOfRange;
  const char *nullValue;
};

// Builds the braced initializer in field order by string-literal concatenation, so `fn` must be a
// literal; "SQLGetStmtAttr", for instance, gives the message "[SQLGetStmtAttr] NULL == pvParam".
#define KELPO_OPTION_TEXTS(fn)                                                  \
  {                                                                             \
    fn, "[" fn "] option value changed", "[" fn "] driver not capable",         \
        "[" fn "] invalid argument value", "[" fn "] option type out of range", \
        "[" fn "] NULL == pvParam"                                              \
  }
// There is one set of texts per entry point, so every diagnostic names the call the application
// actually made: SQLSetStmtAttr reports "[SQLSetStmtAttr] option value changed" even though it
// goes through setStatementOption.
constexpr OptionTexts kSetConnectTexts = KELPO_OPTION_TEXTS("SQLSetConnectOption");
constexpr OptionTexts kGetConnectTexts = KELPO_OPTION_TEXTS("SQLGetConnectOption");
constexpr OptionTexts kSetStmtTexts = KELPO_OPTION_TEXTS("SQLSetStmtOption");
constexpr OptionTexts kGetStmtTexts = KELPO_OPTION_TEXTS("SQLGetStmtOption");
constexpr OptionTexts kSetAttrTexts = KELPO_OPTION_TEXTS("SQLSetStmtAttr");
constexpr OptionTexts kGetAttrTexts = KELPO_OPTION_TEXTS("SQLGetStmtAttr");
constexpr OptionTexts kSetConnectAttrTexts = KELPO_OPTION_TEXTS("SQLSetConnectAttr");
constexpr OptionTexts kGetConnectAttrTexts = KELPO_OPTION_TEXTS("SQLGetConnectAttr");
#undef KELPO_OPTION_TEXTS

// Reports a verdict other than Accept; Substitute is the only success.
template <typename Handle>
SQLRETURN reportVerdict(Handle *handle, const OptionTexts &texts, OptionVerdict verdict) {
  // Accept leaves the switch and falls through to succeed, so the set paths can pass every verdict
  // here, a success included, and have a single place where the outcome is reported.
  switch (verdict) {
    case OptionVerdict::Accept: break;
    case OptionVerdict::Substitute:
      return warnWith(handle, texts.function, "01S02", texts.valueChanged);
    case OptionVerdict::NotCapable:
      return failWith(handle, texts.function, "S1C00", texts.notCapable);
    case OptionVerdict::BadValue: return failWith(handle, texts.function, "S1009", texts.badValue);
    case OptionVerdict::OutOfRange:
      return failWith(handle, texts.function, "S1092", texts.outOfRange);
  }
  return succeed(texts.function);
}

// The handle and option lines of every option call; the value line follows
// at `indent`. An attribute call's option is the attribute asked for.
int traceArguments(const char *function, const char *handleName, const void *handle, long option) {
  // The `[%s] ` prefix of the first line is strlen(function) + 3 characters wide, so the later
  // lines start under the handle name: "SQLSetConnectOption" has 19 characters, which gives an
  // indent of 22.
  const int indent = static_cast<int>(std::strlen(function)) + 3;
  // %-7s pads "lpdbc" and "lpstmt" to the width of "fOption", "vParam  " and "pvParam", so every
  // "=" lands in the same column.
  TracePrintf(kTraceArg, "[%s] %-7s = $%08lX", function, handleName, tracePointer(handle));
  // The option is right-aligned in five places, so SQL_AUTOCOMMIT shows as "  102", as the trace
  // test expects.
  TracePrintf(kTraceArg, "%*sfOption = %5ld", indent, "", option);
  return indent;
}

// A set call traces the value itself; the attribute calls first turn their pointer argument into
// that value.
void traceSetArguments(const char *function, const char *handleName, const void *handle,
                       long option, SQLULEN vParam) {
  int indent = traceArguments(function, handleName, handle, option);
  TracePrintf(kTraceArg, "%*svParam  = %lu", indent, "", static_cast<unsigned long>(vParam));
}

// A get call traces only where the value will go; the value is traced later, by answerValue.
void traceGetArguments(const char *function, const char *handleName, const void *handle,
                       long option, const void *pvParam) {
  int indent = traceArguments(function, handleName, handle, option);
  TracePrintf(kTraceArg, "%*spvParam = $%08lX", indent, "", tracePointer(pvParam));
}

// Option values go out as 32-bit numbers except those that the 64-bit
// interface widened.
template <typename Handle>
SQLRETURN answerValue(Handle *handle, const OptionTexts &texts, long option, SQLULEN value,
                      bool wide, SQLPOINTER pvParam) {
  // A null destination is refused with S1009 before anything is written.
  if (pvParam == nullptr) return failWith(handle, texts.function, "S1009", texts.nullValue);
  if (wide) {
    // The wide path writes all of SQLULEN.
    std::memcpy(pvParam, &value, sizeof value);
  } else {
    // The narrow path truncates to SQLUINTEGER and writes only its bytes, leaving the rest of the
    // caller's buffer as it was.
    const auto narrow = static_cast<SQLUINTEGER>(value);
    std::memcpy(pvParam, &narrow, sizeof narrow);
  }
  // The full value is traced, not the narrowed one.
  TracePrintf(kTraceValue, "[%s] option %ld = %lu", texts.function, option,
              static_cast<unsigned long>(value));
  return succeed(texts.function);
}

// SQLGetStmtOption writes most values as 32-bit numbers; SQLGetStmtAttr
// writes every value as wide as SQLULEN, as ODBC 3 applications read them,
// unless the caller's buffer length says it holds a 32-bit integer.
enum class OptionWidth { AsOption, Narrow, Wide };

// Only the two 32-bit markers give Narrow; every other length, 0 and sizeof(SQLULEN) included,
// gives Wide.
OptionWidth attributeWidth(SQLINTEGER bufferLength) {
  return bufferLength == SQL_IS_INTEGER || bufferLength == SQL_IS_UINTEGER ? OptionWidth::Narrow
                                                                           : OptionWidth::Wide;
}

// Only SQL_MAX_ROWS and SQL_QUERY_TIMEOUT are stored, because those are the only values
// getStatementOption reads back from the statement. Every other option is read back as a fixed
// value, so a substituted value needs no store.
SQLRETURN setStatementOption(STMT *stmt, const OptionTexts &texts, SQLUSMALLINT option,
                             SQLULEN value) {
  OptionAnswer answer = statementOptionAnswer(option, value);
  // Both options are only ever accepted by the rules, so checking for Accept alone stores every
  // value they can be given.
  if (answer.verdict == OptionVerdict::Accept && option == SQL_MAX_ROWS)
    stmt->maxRows = answer.value;
  if (answer.verdict == OptionVerdict::Accept && option == SQL_QUERY_TIMEOUT)
    stmt->queryTimeout = answer.value;
  return reportVerdict(stmt, texts, answer.verdict);
}

SQLRETURN getStatementOption(STMT *stmt, const OptionTexts &texts, SQLUSMALLINT option,
                             OptionWidth width, SQLPOINTER pvParam) {
  // An option that has a case but sets no width is written 32 bits wide.
  SQLULEN value = 0;
  bool wide = false;
  switch (option) {
    case SQL_QUERY_TIMEOUT: value = stmt->queryTimeout; break;
    case SQL_MAX_ROWS: value = stmt->maxRows, wide = true; break;
    case SQL_NOSCAN: value = SQL_NOSCAN_ON; break;
    case SQL_MAX_LENGTH: value = 0, wide = true; break;
    case SQL_ASYNC_ENABLE: value = SQL_ASYNC_ENABLE_OFF; break;
    case SQL_BIND_TYPE: value = SQL_BIND_BY_COLUMN; break;
    case SQL_CURSOR_TYPE: value = SQL_CURSOR_FORWARD_ONLY; break;
    case SQL_CONCURRENCY: value = SQL_CONCUR_READ_ONLY; break;
    case SQL_KEYSET_SIZE: value = 0, wide = true; break;
    case SQL_ROWSET_SIZE: value = 1, wide = true; break;
    case SQL_RETRIEVE_DATA: value = SQL_RD_ON; break;
    case SQL_USE_BOOKMARKS: value = SQL_UB_OFF; break;
    // The row number is the count of rows fetched, and only while a row is current; before the
    // first fetch it is 0. After the first and second fetch it reads 1 and then 2.
    case SQL_ROW_NUMBER: value = stmt->currentRow != nullptr ? stmt->rowsFetched : 0; break;
    case SQL_SIMULATE_CURSOR:
    // These two can be named but not read: SQL_GET_BOOKMARK answers S1C00 here, while setting it
    // gives S1092.
    case SQL_GET_BOOKMARK: return reportVerdict(stmt, texts, OptionVerdict::NotCapable);
    // This also covers connection options given to a statement, such as SQL_ACCESS_MODE, which
    // answer S1092.
    default: return reportVerdict(stmt, texts, OptionVerdict::OutOfRange);
  }
  // The attribute calls override the per-option width with the one taken from the caller's buffer
  // length; the option calls keep it.
  if (width != OptionWidth::AsOption) wide = width == OptionWidth::Wide;
  return answerValue(stmt, texts, option, value, wide, pvParam);
}

// Refused verdicts return before anything is stored; both Accept and Substitute store
// answer.value, which for Substitute is the kept value, not the one asked for.
SQLRETURN setConnectOption(DBC *dbc, const OptionTexts &texts, SQLUSMALLINT option, SQLULEN value) {
  OptionAnswer answer = connectOptionAnswer(option, value);
  if (answer.verdict != OptionVerdict::Accept && answer.verdict != OptionVerdict::Substitute)
    return reportVerdict(dbc, texts, answer.verdict);
  switch (option) {
    // The rules accept only the two access modes, so the narrowing cast loses nothing.
    case SQL_ACCESS_MODE: dbc->accessMode = static_cast<int32_t>(answer.value); break;
    case SQL_QUIET_MODE: dbc->quietMode = answer.value; break;
    case SQL_MAX_ROWS:
      // A statement option given to the connection: its statements now and
      // those allocated later.
      dbc->defaultMaxRows = answer.value;
      for (STMT *stmt = dbc->statements; stmt != nullptr; stmt = stmt->nextInConnection)
        stmt->maxRows = answer.value;
      break;
    case SQL_QUERY_TIMEOUT:
      // This follows the same pattern as SQL_MAX_ROWS: the default is for statements allocated
      // later, and the loop covers the ones that already exist.
      dbc->defaultQueryTimeout = answer.value;
      for (STMT *stmt = dbc->statements; stmt != nullptr; stmt = stmt->nextInConnection)
        stmt->queryTimeout = answer.value;
      break;
    case SQL_LOGIN_TIMEOUT:
      // Setting the flag alongside the value marks the login timeout as given by the application,
      // 0 included; loginTimeoutOf reads it back.
      dbc->loginTimeout = answer.value;
      dbc->loginTimeoutSet = 1;
      break;
    case SQL_ATTR_CONNECTION_TIMEOUT: dbc->connectionTimeout = answer.value; break;
    // This also covers other statement options set on the connection, such as SQL_CURSOR_TYPE,
    // which get their verdict from the rules but leave nothing stored on the connection.
    default: break;  // the only value there is
  }
  return reportVerdict(dbc, texts, answer.verdict);
}

SQLRETURN getConnectOption(DBC *dbc, const OptionTexts &texts, SQLUSMALLINT option,
                           OptionWidth width, SQLPOINTER pvParam) {
  SQLULEN value = 0;
  switch (option) {
    case SQL_ACCESS_MODE: value = static_cast<SQLULEN>(dbc->accessMode); break;
    case SQL_AUTOCOMMIT: value = SQL_AUTOCOMMIT_ON; break;
    case SQL_LOGIN_TIMEOUT: value = loginTimeoutOf(*dbc); break;
    case SQL_TXN_ISOLATION: value = defaultIsolation(); break;
    case SQL_QUIET_MODE: value = dbc->quietMode; break;
    case SQL_ATTR_CONNECTION_TIMEOUT: value = dbc->connectionTimeout; break;
    default: {
      // The rules are asked with value 0 only to get a verdict. NotCapable options such as
      // SQL_PACKET_SIZE keep S1C00; everything else becomes S1092. That includes SQL_MAX_ROWS and
      // the application's wide character type, which are accepted when set but have no value here.
      OptionVerdict verdict = connectOptionAnswer(option, 0).verdict;
      // Statement options are read from the statement.
      if (isStatementOption(option) || verdict != OptionVerdict::NotCapable)
        verdict = OptionVerdict::OutOfRange;
      return reportVerdict(dbc, texts, verdict);
    }
  }
  // Among the connection options, only the quiet mode is as wide as SQLULEN.
  bool wide = option == SQL_QUIET_MODE;
  if (width != OptionWidth::AsOption) wide = width == OptionWidth::Wide;
  return answerValue(dbc, texts, option, value, wide, pvParam);
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC hdbc, SQLUSMALLINT fOption,
                                                              SQLULEN vParam) {
  // The guard is built first so that it covers the whole call, tracing and the handle check
  // included.
  const EntryGuard entryGuard;
  const OptionTexts &texts = kSetConnectTexts;
  // Arguments are traced before the handle is checked, so a call with a null handle still shows up
  // in the trace.
  traceSetArguments(texts.function, "lpdbc", hdbc, fOption, vParam);
  auto *dbc = static_cast<DBC *>(hdbc);
  // A connection handle with no environment is rejected in the same way as a null one.
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle(texts.function, "NULL == lpdbc / *lpdbc");
  return setConnectOption(dbc, texts, fOption, vParam);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetConnectOption(SQLHDBC hdbc, SQLUSMALLINT fOption,
                                                              SQLPOINTER pvParam) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kGetConnectTexts;
  traceGetArguments(texts.function, "lpdbc", hdbc, fOption, pvParam);
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle(texts.function, "NULL == lpdbc / *lpdbc");
  return getConnectOption(dbc, texts, fOption, OptionWidth::AsOption, pvParam);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT hstmt, SQLUSMALLINT fOption,
                                                           SQLULEN vParam) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kSetStmtTexts;
  traceSetArguments(texts.function, "lpstmt", hstmt, fOption, vParam);
  auto *stmt = static_cast<STMT *>(hstmt);
  // Statement handles are checked only for null.
  if (stmt == nullptr) return invalidHandle(texts.function, "NULL == lpstmt");
  return setStatementOption(stmt, texts, fOption, vParam);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT hstmt, SQLUSMALLINT fOption,
                                                           SQLPOINTER pvParam) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kGetStmtTexts;
  traceGetArguments(texts.function, "lpstmt", hstmt, fOption, pvParam);
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle(texts.function, "NULL == lpstmt");
  return getStatementOption(stmt, texts, fOption, OptionWidth::AsOption, pvParam);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT hstmt, SQLINTEGER fAttribute,
                                                         SQLPOINTER rgbValue, SQLINTEGER cbValue) {
  const EntryGuard entryGuard;
  (void)cbValue;  // every attribute kept is a number, passed in the pointer
  const OptionTexts &texts = kSetAttrTexts;
  // The attribute value travels in the pointer itself; the length in cbValue is ignored.
  const auto value = reinterpret_cast<SQLULEN>(rgbValue);
  traceSetArguments(texts.function, "lpstmt", hstmt, fAttribute, value);
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle(texts.function, "NULL == lpstmt");
  // SQL_ATTR_CURSOR_SCROLLABLE is checked before the mapping, which would refuse it. Nothing is
  // stored for it, because non-scrollable is its only value.
  if (fAttribute == SQL_ATTR_CURSOR_SCROLLABLE)
    return reportVerdict(stmt, texts, scrollableAnswer(value).verdict);
  const int option = statementOptionOfAttribute(fAttribute);
  if (option == kNoStatementOption) return reportVerdict(stmt, texts, OptionVerdict::OutOfRange);
  // The mapping returns only numbers from 0 to SQL_ROW_NUMBER, so the cast to SQLUSMALLINT keeps
  // the value.
  return setStatementOption(stmt, texts, static_cast<SQLUSMALLINT>(option), value);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT hstmt, SQLINTEGER fAttribute,
                                                         SQLPOINTER rgbValue, SQLINTEGER cbValueMax,
                                                         SQLINTEGER *pcbValue) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kGetAttrTexts;
  traceGetArguments(texts.function, "lpstmt", hstmt, fAttribute, rgbValue);
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle(texts.function, "NULL == lpstmt");
  // The width comes from cbValueMax alone; the buffer's real size is not known to the call.
  const OptionWidth width = attributeWidth(cbValueMax);
  SQLRETURN rc = SQL_ERROR;
  const int option = statementOptionOfAttribute(fAttribute);
  // The scrollable answer is a constant. It still goes through answerValue, so a null buffer gives
  // S1009 and the width rules apply.
  if (fAttribute == SQL_ATTR_CURSOR_SCROLLABLE)
    rc = answerValue(stmt, texts, fAttribute, SQL_NONSCROLLABLE, width == OptionWidth::Wide,
                     rgbValue);
  else if (option == kNoStatementOption)
    return reportVerdict(stmt, texts, OptionVerdict::OutOfRange);
  else
    rc = getStatementOption(stmt, texts, static_cast<SQLUSMALLINT>(option), width, rgbValue);
  // The length is written only on plain success; it is 8 or 4 on a platform with a 64-bit SQLULEN,
  // matching the bytes answerValue wrote.
  if (rc == SQL_SUCCESS && pcbValue != nullptr)
    *pcbValue = width == OptionWidth::Wide ? sizeof(SQLULEN) : sizeof(SQLUINTEGER);
  return rc;
}

// The connection attributes that have connection options keep their numbers;
// text attributes (SQL_ATTR_CURRENT_CATALOG, SQL_ATTR_TRACEFILE, ...) are
// refused before their pointer is looked at.
bool hasConnectOption(SQLINTEGER attribute) {
  // Keeping the attribute within 0 to 65535 means the later cast to SQLUSMALLINT cannot wrap a
  // negative or large attribute onto an unrelated option.
  return attribute >= 0 && attribute <= std::numeric_limits<SQLUSMALLINT>::max();
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC hdbc, SQLINTEGER fAttribute,
                                                            SQLPOINTER rgbValue,
                                                            SQLINTEGER cbValue) {
  const EntryGuard entryGuard;
  (void)cbValue;  // every attribute kept is a number, passed in the pointer
  const OptionTexts &texts = kSetConnectAttrTexts;
  // As in SQLSetStmtAttr, the number is taken from the pointer argument, so
  // SQL_ATTR_CONNECTION_TIMEOUT is stored through setConnectOption as seconds.
  const auto value = reinterpret_cast<SQLULEN>(rgbValue);
  traceSetArguments(texts.function, "lpdbc", hdbc, fAttribute, value);
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle(texts.function, "NULL == lpdbc / *lpdbc");
  if (!hasConnectOption(fAttribute)) return reportVerdict(dbc, texts, OptionVerdict::OutOfRange);
  // Statement options given as connection attributes also take this path, so SQL_ATTR_MAX_ROWS set
  // here reaches every statement of the connection.
  return setConnectOption(dbc, texts, static_cast<SQLUSMALLINT>(fAttribute), value);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC hdbc, SQLINTEGER fAttribute,
                                                            SQLPOINTER rgbValue,
                                                            SQLINTEGER cbValueMax,
                                                            SQLINTEGER *pcbValue) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kGetConnectAttrTexts;
  traceGetArguments(texts.function, "lpdbc", hdbc, fAttribute, rgbValue);
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle(texts.function, "NULL == lpdbc / *lpdbc");
  if (!hasConnectOption(fAttribute)) return reportVerdict(dbc, texts, OptionVerdict::OutOfRange);
  // Every connection option read through this call, quiet mode included, is written at the width
  // given by the buffer length.
  const OptionWidth width = attributeWidth(cbValueMax);
  SQLRETURN rc =
      getConnectOption(dbc, texts, static_cast<SQLUSMALLINT>(fAttribute), width, rgbValue);
  // The length is reported only on plain success, as in SQLGetStmtAttr.
  if (rc == SQL_SUCCESS && pcbValue != nullptr)
    *pcbValue = width == OptionWidth::Wide ? sizeof(SQLULEN) : sizeof(SQLUINTEGER);
  return rc;
}

}  // namespace kelpo::driver
