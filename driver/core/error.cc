// SQLError: hands out the pending error of a handle once, and clears it.
#include <algorithm>
#include <cstring>

#include "diag.h"
#include "driver_profile.h"
#include "entry_lock.h"
#include "export.h"
#include "records.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

constexpr const char kMessagePrefix[] = "[" KELPO_DRIVER_NAME "]";
constexpr int kPrefixLength = sizeof kMessagePrefix - 1;

// The error source SQLError settled on: the most specific handle given.
struct ErrorSource {
  char *sqlState = nullptr;
  const char *message = nullptr;
  char *detail = nullptr;  // none for an environment
};

// A SQLSTATE read as a decimal number: "08001" is 8001, "S1009" is 0.
SQLINTEGER nativeErrorOf(const char *sqlState) {
  const char *p = sqlState;
  while (*p == ' ') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  SQLINTEGER value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

// Appends `text` to the caller's buffer as far as it fits, keeping room for
// the terminating NUL.
void appendCut(SQLCHAR *buffer, size_t capacity, size_t *used, const char *text) {
  size_t length = std::min(std::strlen(text), capacity - 1 - *used);
  std::memcpy(buffer + *used, text, length);
  *used += length;
}

// Stores prefix, message and, when there is room, " (detail)" into the
// caller's buffer of `capacity` bytes (capacity > 0), cut and terminated.
// Returns the length to report.
SQLSMALLINT storeMessage(const ErrorSource &source, SQLCHAR *buffer, SQLSMALLINT capacity) {
  const size_t plainLength = kPrefixLength + std::strlen(source.message);
  const size_t detailLength = source.detail != nullptr ? std::strlen(source.detail) : 0;
  const bool withDetail =
      detailLength > 0 && plainLength + detailLength + 4 < static_cast<size_t>(capacity);

  size_t used = 0;
  appendCut(buffer, capacity, &used, kMessagePrefix);
  appendCut(buffer, capacity, &used, source.message);
  if (withDetail) {
    appendCut(buffer, capacity, &used, " (");
    appendCut(buffer, capacity, &used, source.detail);
    appendCut(buffer, capacity, &used, ")");
  }
  buffer[used] = '\0';

  if (capacity <= kPrefixLength) return kPrefixLength;
  return static_cast<SQLSMALLINT>(withDetail ? plainLength + detailLength + 3 : plainLength);
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLError(SQLHENV henv, SQLHDBC hdbc, SQLHSTMT hstmt,
                                                   SQLCHAR *szSqlState, SQLINTEGER *pfNativeError,
                                                   SQLCHAR *szErrorMsg, SQLSMALLINT cbErrorMsgMax,
                                                   SQLSMALLINT *pcbErrorMsg) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLError] lpenv         = $%08lX", tracePointer(henv));
  TracePrintf(kTraceArg, "           lpdbc         = $%08lX", tracePointer(hdbc));
  TracePrintf(kTraceArg, "           lpstmt        = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "           szSqlState    = $%08lX", tracePointer(szSqlState));
  TracePrintf(kTraceArg, "           pfNativeError = $%08lX", tracePointer(pfNativeError));
  TracePrintf(kTraceArg, "           szErrorMsg    = $%08lX", tracePointer(szErrorMsg));
  TracePrintf(kTraceArg, "           cbErrorMsgMax =  %d", cbErrorMsgMax);
  TracePrintf(kTraceArg, "           pcbErrorMsg   = $%08lX", tracePointer(pcbErrorMsg));

  // Every handle given is cleared; the most specific one is reported.
  ErrorSource source;
  if (auto *env = static_cast<ENV *>(henv)) {
    source = {env->sqlState, env->errorMsg, nullptr};
    env->errorMsg = nullptr;
  }
  if (auto *dbc = static_cast<DBC *>(hdbc)) {
    source = {dbc->sqlState, dbc->errorMsg, dbc->msqlErrorText};
    dbc->errorMsg = nullptr;
  }
  if (auto *stmt = static_cast<STMT *>(hstmt)) {
    source = {stmt->sqlState, stmt->errorMsg, stmt->msqlErrorText};
    stmt->errorMsg = nullptr;
  }
  if (source.sqlState == nullptr) {
    TracePrintf(kTraceError, "[SQLError] no valid handle(s)");
    TracePrintf(kTraceReturn, "[SQLError] SQL_INVALID_HANDLE");
    return SQL_INVALID_HANDLE;
  }

  if (source.message == nullptr) {
    if (source.detail != nullptr) source.detail[0] = '\0';
    std::memcpy(source.sqlState, "00000", kSqlStateSize);
    if (szSqlState != nullptr) std::memcpy(szSqlState, source.sqlState, kSqlStateSize);
    if (pfNativeError != nullptr) *pfNativeError = 0;
    if (szErrorMsg != nullptr && cbErrorMsgMax > 0) {
      szErrorMsg[0] = '\0';
      if (pcbErrorMsg != nullptr) *pcbErrorMsg = 0;
    }
    TracePrintf(kTraceReturn, "[SQLError] SQL_NO_DATA_FOUND");
    return SQL_NO_DATA_FOUND;
  }

  if (szSqlState != nullptr) std::memcpy(szSqlState, source.sqlState, kSqlStateSize);
  if (pfNativeError != nullptr) *pfNativeError = nativeErrorOf(source.sqlState);
  // A negative or zero buffer length stores no message and no length.
  if (szErrorMsg != nullptr && cbErrorMsgMax > 0) {
    SQLSMALLINT length = storeMessage(source, szErrorMsg, cbErrorMsgMax);
    if (pcbErrorMsg != nullptr) *pcbErrorMsg = length;
  }
  if (source.detail != nullptr) source.detail[0] = '\0';
  return succeed("SQLError");
}

}  // namespace kelpo::driver
