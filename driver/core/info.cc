// SQLGetInfo: what the driver and its server can do, as managers and
// applications ask it. Works on a connection that is not connected for
// everything that does not come from the server.
#include <algorithm>
#include <cstring>

#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "info_table.h"
#include "records.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

constexpr const char kFunction[] = "SQLGetInfo";

// Reports strlen(text) through pcbInfoValue before looking at the buffer, so the caller learns the
// full length even when the copy is cut or skipped; a null buffer ends there with success.
SQLRETURN answerText(DBC *dbc, const char *name, const char *text, SQLPOINTER rgbInfoValue,
                     SQLSMALLINT cbInfoValueMax, SQLSMALLINT *pcbInfoValue) {
  const size_t length = std::strlen(text);
  if (pcbInfoValue != nullptr) *pcbInfoValue = static_cast<SQLSMALLINT>(length);
  TracePrintf(kTraceValue, "[SQLGetInfo] %s = '%s'", name, text);
  if (rgbInfoValue == nullptr) return succeed(kFunction);

  auto *buffer = static_cast<char *>(rgbInfoValue);
  if (cbInfoValueMax > 0) {
    // Keeps one byte for the terminator: with "libkelpodr2.so" (14 bytes) and cbInfoValueMax 14,
    // 13 bytes are copied and buffer[13] gets the '\0'.
    size_t stored = std::min(length, static_cast<size_t>(cbInfoValueMax) - 1);
    std::memcpy(buffer, text, stored);
    buffer[stored] = '\0';
  }
  // Any text not wholly stored warns 01004, including cbInfoValueMax 0, where nothing at all was
  // written; the reported length in that example still stays 14.
  if (length >= static_cast<size_t>(cbInfoValueMax))
    return warnWith(dbc, kFunction, "01004", "[SQLGetInfo] data truncated");
  return succeed(kFunction);
}

// Writes exactly sizeof(Number) bytes, 2 or 4, and ignores cbInfoValueMax, so even a buffer length
// of 0 receives the whole number.
template <typename Number>
SQLRETURN answerNumber(const char *name, SQLUINTEGER value, SQLPOINTER rgbInfoValue,
                       SQLSMALLINT *pcbInfoValue) {
  const Number number = static_cast<Number>(value);
  if (rgbInfoValue != nullptr) std::memcpy(rgbInfoValue, &number, sizeof number);
  if (pcbInfoValue != nullptr) *pcbInfoValue = sizeof number;
  TracePrintf(kTraceValue, "[SQLGetInfo] %s = %lu", name, static_cast<unsigned long>(value));
  return succeed(kFunction);
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC hdbc, SQLUSMALLINT fInfoType,
                                                     SQLPOINTER rgbInfoValue,
                                                     SQLSMALLINT cbInfoValueMax,
                                                     SQLSMALLINT *pcbInfoValue) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLGetInfo] lpdbc          = $%08lX", tracePointer(hdbc));
  TracePrintf(kTraceArg, "             fInfoType      = %5d", fInfoType);
  TracePrintf(kTraceArg, "             rgbInfoValue   = $%08lX", tracePointer(rgbInfoValue));
  TracePrintf(kTraceArg, "             cbInfoValueMax = %5d", cbInfoValueMax);
  TracePrintf(kTraceArg, "             pcbInfoValue   = $%08lX", tracePointer(pcbInfoValue));

  auto *dbc = static_cast<DBC *>(hdbc);
  // A connection without an environment is refused just like a null handle.
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle(kFunction, "NULL == lpdbc / *lpdbc");

  const InfoAnswer *answer = findInfoAnswer(fInfoType);
  if (answer == nullptr)
    return failWith(dbc, kFunction, "S1096", "[SQLGetInfo] unsupported information type");

  switch (answer->kind) {
    case InfoKind::Small:
      return answerNumber<SQLUSMALLINT>(answer->name, answer->number, rgbInfoValue, pcbInfoValue);
    case InfoKind::Integer:
      return answerNumber<SQLUINTEGER>(answer->name, answer->number, rgbInfoValue, pcbInfoValue);
    case InfoKind::Text:
    case InfoKind::ServerVersion:
    case InfoKind::ServerName: break;
  }

  // Only text answers check the buffer length; a negative one with a buffer fails S1090 before
  // anything is written, while a null buffer skips the check.
  if (rgbInfoValue != nullptr && cbInfoValueMax < 0)
    return failWith(dbc, kFunction, "S1090", "[SQLGetInfo] invalid buffer length");
  const char *text = answer->text;
  if (answer->kind != InfoKind::Text) {
    // Text kinds answer without a connection; the server version and name come from the connection
    // and need connected to equal 1, else 08003.
    if (dbc->connected != 1) return failWith(dbc, kFunction, "08003", "[SQLGetInfo] not connected");
    text = answer->kind == InfoKind::ServerVersion ? dbc->serverVersion : dbc->serverName;
  }
  return answerText(dbc, answer->name, text, rgbInfoValue, cbInfoValueMax, pcbInfoValue);
}

}  // namespace kelpo::driver
