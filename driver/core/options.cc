// SQLSetConnectOption, SQLGetConnectOption, SQLSetStmtOption and
// SQLGetStmtOption. option_rules.cc decides; this file checks the handles,
// stores what is kept and reports the outcome.
#include <cstdint>
#include <cstring>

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

#define KELPO_OPTION_TEXTS(fn)                                                  \
  {                                                                             \
    fn, "[" fn "] option value changed", "[" fn "] driver not capable",         \
        "[" fn "] invalid argument value", "[" fn "] option type out of range", \
        "[" fn "] NULL == pvParam"                                              \
  }
constexpr OptionTexts kSetConnectTexts = KELPO_OPTION_TEXTS("SQLSetConnectOption");
constexpr OptionTexts kGetConnectTexts = KELPO_OPTION_TEXTS("SQLGetConnectOption");
constexpr OptionTexts kSetStmtTexts = KELPO_OPTION_TEXTS("SQLSetStmtOption");
constexpr OptionTexts kGetStmtTexts = KELPO_OPTION_TEXTS("SQLGetStmtOption");
#undef KELPO_OPTION_TEXTS

// Reports a verdict other than Accept; Substitute is the only success.
template <typename Handle>
SQLRETURN reportVerdict(Handle *handle, const OptionTexts &texts, OptionVerdict verdict) {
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
// at `indent`.
int traceArguments(const char *function, const char *handleName, const void *handle,
                   SQLUSMALLINT option) {
  const int indent = static_cast<int>(std::strlen(function)) + 3;
  TracePrintf(kTraceArg, "[%s] %-7s = $%08lX", function, handleName, tracePointer(handle));
  TracePrintf(kTraceArg, "%*sfOption = %5d", indent, "", option);
  return indent;
}

void traceSetArguments(const char *function, const char *handleName, const void *handle,
                       SQLUSMALLINT option, SQLULEN vParam) {
  int indent = traceArguments(function, handleName, handle, option);
  TracePrintf(kTraceArg, "%*svParam  = %lu", indent, "", static_cast<unsigned long>(vParam));
}

void traceGetArguments(const char *function, const char *handleName, const void *handle,
                       SQLUSMALLINT option, const void *pvParam) {
  int indent = traceArguments(function, handleName, handle, option);
  TracePrintf(kTraceArg, "%*spvParam = $%08lX", indent, "", tracePointer(pvParam));
}

// Option values go out as 32-bit numbers except those that the 64-bit
// interface widened.
template <typename Handle>
SQLRETURN answerValue(Handle *handle, const OptionTexts &texts, SQLUSMALLINT option, SQLULEN value,
                      bool wide, SQLPOINTER pvParam) {
  if (pvParam == nullptr) return failWith(handle, texts.function, "S1009", texts.nullValue);
  if (wide) {
    std::memcpy(pvParam, &value, sizeof value);
  } else {
    const auto narrow = static_cast<SQLUINTEGER>(value);
    std::memcpy(pvParam, &narrow, sizeof narrow);
  }
  TracePrintf(kTraceValue, "[%s] option %d = %lu", texts.function, option,
              static_cast<unsigned long>(value));
  return succeed(texts.function);
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC hdbc, SQLUSMALLINT fOption,
                                                              SQLULEN vParam) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kSetConnectTexts;
  traceSetArguments(texts.function, "lpdbc", hdbc, fOption, vParam);
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle(texts.function, "NULL == lpdbc / *lpdbc");

  OptionAnswer answer = connectOptionAnswer(fOption, vParam);
  if (answer.verdict != OptionVerdict::Accept && answer.verdict != OptionVerdict::Substitute)
    return reportVerdict(dbc, texts, answer.verdict);
  switch (fOption) {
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
      dbc->defaultQueryTimeout = answer.value;
      for (STMT *stmt = dbc->statements; stmt != nullptr; stmt = stmt->nextInConnection)
        stmt->queryTimeout = answer.value;
      break;
    case SQL_LOGIN_TIMEOUT:
      dbc->loginTimeout = answer.value;
      dbc->loginTimeoutSet = 1;
      break;
    default: break;  // the only value there is
  }
  return reportVerdict(dbc, texts, answer.verdict);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetConnectOption(SQLHDBC hdbc, SQLUSMALLINT fOption,
                                                              SQLPOINTER pvParam) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kGetConnectTexts;
  traceGetArguments(texts.function, "lpdbc", hdbc, fOption, pvParam);
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle(texts.function, "NULL == lpdbc / *lpdbc");

  SQLULEN value = 0;
  switch (fOption) {
    case SQL_ACCESS_MODE: value = static_cast<SQLULEN>(dbc->accessMode); break;
    case SQL_AUTOCOMMIT: value = SQL_AUTOCOMMIT_ON; break;
    case SQL_LOGIN_TIMEOUT: value = loginTimeoutOf(*dbc); break;
    case SQL_TXN_ISOLATION: value = defaultIsolation(); break;
    case SQL_QUIET_MODE: value = dbc->quietMode; break;
    default: {
      OptionVerdict verdict = connectOptionAnswer(fOption, 0).verdict;
      // Statement options are read from the statement.
      if (isStatementOption(fOption) || verdict != OptionVerdict::NotCapable)
        verdict = OptionVerdict::OutOfRange;
      return reportVerdict(dbc, texts, verdict);
    }
  }
  return answerValue(dbc, texts, fOption, value, fOption == SQL_QUIET_MODE, pvParam);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT hstmt, SQLUSMALLINT fOption,
                                                           SQLULEN vParam) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kSetStmtTexts;
  traceSetArguments(texts.function, "lpstmt", hstmt, fOption, vParam);
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle(texts.function, "NULL == lpstmt");

  OptionAnswer answer = statementOptionAnswer(fOption, vParam);
  if (answer.verdict == OptionVerdict::Accept && fOption == SQL_MAX_ROWS)
    stmt->maxRows = answer.value;
  if (answer.verdict == OptionVerdict::Accept && fOption == SQL_QUERY_TIMEOUT)
    stmt->queryTimeout = answer.value;
  return reportVerdict(stmt, texts, answer.verdict);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT hstmt, SQLUSMALLINT fOption,
                                                           SQLPOINTER pvParam) {
  const EntryGuard entryGuard;
  const OptionTexts &texts = kGetStmtTexts;
  traceGetArguments(texts.function, "lpstmt", hstmt, fOption, pvParam);
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle(texts.function, "NULL == lpstmt");

  SQLULEN value = 0;
  bool wide = false;
  switch (fOption) {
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
    case SQL_ROW_NUMBER: value = stmt->currentRow != nullptr ? stmt->rowsFetched : 0; break;
    case SQL_SIMULATE_CURSOR:
    case SQL_GET_BOOKMARK: return reportVerdict(stmt, texts, OptionVerdict::NotCapable);
    default: return reportVerdict(stmt, texts, OptionVerdict::OutOfRange);
  }
  return answerValue(stmt, texts, fOption, value, wide, pvParam);
}

}  // namespace kelpo::driver
