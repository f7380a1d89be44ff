// Opening and closing the server connection of a DBC.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "caller_text.h"
#include "connection_string.h"
#include "constant_text.h"
#include "diag.h"
#include "dsn.h"
#include "dsn_installer.h"
#include "entry_lock.h"
#include "export.h"
#include "records.h"
#include "result_limit.h"
#include "time_limits.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// Shown in place of a password: the trace never carries one.
constexpr const char kPasswordMask[] = "********";

// The texts of one connect entry point.
struct ConnectTexts {
  const char *function;
  const char *badLength;
  const char *alreadyConnected;
  const char *serverFailed;
  const char *databaseFailed;
  const char *outOfMemory;
  const char *badResultLimit;
};

// Both entry points build their result-limit text from these pieces at compile time, so each one
// names the same key and environment variable.
constexpr char kBadResultLimitText[] = " is not a whole number of megabytes (1 or more)";
constexpr auto kBadResultLimit =
    joinedText("[SQLConnect] ", kResultLimitKey, " or ", kResultLimitVariable, kBadResultLimitText);
constexpr auto kDriverConnectBadResultLimit = joinedText(
    "[SQLDriverConnect] ", kResultLimitKey, " or ", kResultLimitVariable, kBadResultLimitText);

constexpr ConnectTexts kConnectTexts = {"SQLConnect",
                                        "[SQLConnect] invalid string or buffer length",
                                        "[SQLConnect] already connected",
                                        "[SQLConnect] can't connect to server",
                                        "[SQLConnect] can't connect to database",
                                        "[SQLConnect] memory allocation failure",
                                        kBadResultLimit.c_str()};

constexpr ConnectTexts kDriverConnectTexts = {"SQLDriverConnect",
                                              "[SQLDriverConnect] invalid string or buffer length",
                                              "[SQLDriverConnect] already connected",
                                              "[SQLDriverConnect] can't connect to server",
                                              "[SQLDriverConnect] can't connect to database",
                                              "[SQLDriverConnect] memory allocation failure",
                                              kDriverConnectBadResultLimit.c_str()};

// An ignored piece as the trace shows it: its value may be a password under
// a keyword the driver does not know ("Pwd=", "PASSWORD="), so it is masked.
std::string withoutValue(const std::string &piece) {
  // "Pwd=abc" is traced as "Pwd=********". A piece without '=', or with nothing after it, has no
  // value to hide and is shown as given.
  size_t equals = piece.find('=');
  if (equals == std::string::npos || equals + 1 == piece.size()) return piece;
  return piece.substr(0, equals + 1) + kPasswordMask;
}

// An empty text becomes null, the form msqlOpenServer is given for a host or user that was not
// supplied.
const char *orNull(const std::string &text) { return text.empty() ? nullptr : text.c_str(); }

void traceValues(const ConnectTexts &texts, const ConnectValues &values) {
  if (!TraceWanted(kTraceDetail)) return;
  // The indent is the length of "[" plus the function name plus "] ", so the continuation lines
  // line up under "DB". For SQLConnect that is 10 + 3 = 13.
  int indent = static_cast<int>(std::strlen(texts.function)) + 3;
  TracePrintf(kTraceDetail, "[%s] DB   = '%s'", texts.function, values.database.c_str());
  TracePrintf(kTraceDetail, "%*shost = '%s'", indent, "", serverAddress(values).c_str());
  TracePrintf(kTraceDetail, "%*suser = '%s'", indent, "", values.user.c_str());
  TracePrintf(kTraceDetail, "%*spw   = '%s'", indent, "",
              values.password.empty() ? "" : kPasswordMask);
}

// The odbc.ini keys of the data source `name`, with a trace line when it has
// any (then its name is no data source text).
DataSourceKeys readSection(const ConnectTexts &texts, std::string_view name) {
  DataSourceKeys keys = readDataSourceKeys(name);
  // The trace line is written only when the section holds at least one key.
  if (keys.any())
    TracePrintf(kTraceDetail, "[%s] data source '%.*s' from odbc.ini", texts.function,
                static_cast<int>(name.size()), name.data());
  return keys;
}

// Logs in to the server and selects the database; on success the DBC is
// connected with no statements counted.
SQLRETURN openConnection(DBC *dbc, const ConnectTexts &texts, const ConnectValues &values) {
  // The result limit is settled before any server contact: a bad value fails with 08001, and the
  // detail names where it came from and what was given.
  ResultLimitChoice limit = chooseResultLimit(values.maxResultMB);
  if (!limit.bytes) {
    std::snprintf(dbc->msqlErrorText, sizeof dbc->msqlErrorText, "%s = '%s'", limit.source,
                  limit.given.c_str());
    return failWithDetail(dbc, texts.function, "08001", texts.badResultLimit, dbc->msqlErrorText);
  }
  dbc->maxResultBytes = *limit.bytes;
  // The start time is taken before the open, so useLoginLimitLeft gets the time the login took.
  const auto started = std::chrono::steady_clock::now();
  useLoginLimit(*dbc);
  dbc->msqlSocket = msqlOpenServer(orNull(serverAddress(values)), orNull(values.user));
  if (dbc->msqlSocket < 0) {
    msqlCopyError(dbc->msqlErrorText);
    // The client library's error text picks the state, with 08001 when it maps to none; the
    // database step below falls back to 08004 instead.
    const char *state = failureState(clientFailure(dbc->msqlErrorText), "08001");
    return failWithDetail(dbc, texts.function, state, texts.serverFailed, dbc->msqlErrorText);
  }
  useLoginLimitLeft(*dbc, started);
  if (msqlUseDB(dbc->msqlSocket, values.database.c_str()) != 0) {
    msqlCopyError(dbc->msqlErrorText);
    const char *state = failureState(clientFailure(dbc->msqlErrorText), "08004");
    // The diagnostic is recorded before the close. The socket is then reset to -1, so the DBC
    // stays unconnected and SQLDisconnect's socket check sees no handle.
    SQLRETURN rc =
        failWithDetail(dbc, texts.function, state, texts.databaseFailed, dbc->msqlErrorText);
    msqlCloseServer(dbc->msqlSocket);
    dbc->msqlSocket = -1;
    return rc;
  }
  // The client library keeps the greeting of its last login only.
  const char *version = msqlServerVersionText();
  // The version is copied right after this login, since the library keeps only the last greeting;
  // a null gives an empty text.
  std::snprintf(dbc->serverVersion, sizeof dbc->serverVersion, "%s", version ? version : "");
  // "<host> via TCP/IP", with the library's default host when none was given.
  std::string_view host = msqlHostText() ? msqlHostText() : "";
  // "dbhost via TCP/IP" becomes "dbhost"; a text without " via " is kept whole, because find
  // returns npos and substr then takes everything.
  host = host.substr(0, host.find(" via "));
  std::snprintf(dbc->serverName, sizeof dbc->serverName, "%.*s", static_cast<int>(host.size()),
                host.data());
  // The DBC is marked connected, with its statement count cleared, only after both the login and
  // the database selection have succeeded.
  dbc->connected = 1;
  dbc->statementCount = 0;
  return succeed(texts.function);
}

// The connection string's part of SQLDriverConnect, after the checks.
SQLRETURN driverConnect(DBC *dbc, std::string_view input, SQLCHAR *szConnStrOut,
                        SQLSMALLINT cbConnStrOutMax, SQLSMALLINT *pcbConnStrOut) {
  const ConnectTexts &texts = kDriverConnectTexts;
  ConnectionString parsed = parseConnectionString(input);
  for (const std::string &piece : parsed.unknownPieces)
    TracePrintf(kTraceWarning, "[SQLDriverConnect] unknown input keyword '%s'",
                withoutValue(piece).c_str());

  // The input goes back unchanged, before the server is asked anything.
  if (szConnStrOut != nullptr) {
    const size_t length = input.size();
    if (cbConnStrOutMax > 0) {
      // One byte is kept for the NUL. A 40-byte input with a 16-byte buffer stores 15 bytes and
      // reports 16, a 10-byte input reports 10, and a buffer of size 0 gets nothing written.
      size_t stored = std::min(length, static_cast<size_t>(cbConnStrOutMax) - 1);
      // May be the same buffer; a null input string has no bytes to move.
      if (stored > 0) std::memmove(szConnStrOut, input.data(), stored);
      szConnStrOut[stored] = '\0';
    }
    if (pcbConnStrOut != nullptr)
      *pcbConnStrOut = length < static_cast<size_t>(cbConnStrOutMax)
                           ? static_cast<SQLSMALLINT>(length)
                           : cbConnStrOutMax;
  }

  // hwnd and fDriverCompletion are not used: the driver never prompts.
  DataSourceKeys section;
  // A data source is read only when the string names one; connectionValues then combines the
  // string's keys with that section.
  if (parsed.dataSource) section = readSection(texts, *parsed.dataSource);
  ConnectValues values = connectionValues(parsed, section);
  traceValues(texts, values);
  return openConnection(dbc, texts, values);
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC hdbc, SQLCHAR *szDSN,
                                                     SQLSMALLINT cbDSN, SQLCHAR *szUID,
                                                     SQLSMALLINT cbUID, SQLCHAR *szAuthStr,
                                                     SQLSMALLINT cbAuthStr) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLConnect] lpdbc     = $%08lX", tracePointer(hdbc));
  TracePrintf(kTraceArg, "             szDSN     = $%08lX", tracePointer(szDSN));
  TracePrintf(kTraceArg, "             cbDSN     = %5d", cbDSN);
  TracePrintf(kTraceArg, "             szUID     = $%08lX", tracePointer(szUID));
  // Labelled szUID on purpose: the trace has always shown cbUID so.
  TracePrintf(kTraceArg, "             szUID     = %5d", cbUID);
  TracePrintf(kTraceArg, "             szAuthStr = $%08lX", tracePointer(szAuthStr));
  TracePrintf(kTraceArg, "             cbAuthStr = %5d", cbAuthStr);

  auto *dbc = static_cast<DBC *>(hdbc);
  // A null handle, or one with no environment, is answered as an invalid handle, with no
  // diagnostic kept on the DBC.
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle("SQLConnect", "NULL == lpdbc / *lpdbc");
  const ConnectTexts &texts = kConnectTexts;
  // The already-connected check comes before the argument checks, so a connected DBC answers 08002
  // whatever the arguments are.
  if (dbc->connected == 1) return failWith(dbc, texts.function, "08002", texts.alreadyConnected);

  CallerText dsn = callerText(szDSN, cbDSN);
  CallerText uid = callerText(szUID, cbUID);
  CallerText authStr = callerText(szAuthStr, cbAuthStr);
  // All three lengths are checked before odbc.ini is read or the server is contacted.
  if (!dsn.validLength || !uid.validLength || !authStr.validLength)
    return failWith(dbc, texts.function, "S1090", texts.badLength);

  try {
    ConnectValues values;
    DataSourceKeys section;
    if (dsn.given) {
      section = readSection(texts, dsn.text);
      values = dataSourceValues(dsn.text, section);
    }
    // An empty szUID leaves a data source text without a user, and the
    // User of a section in force.
    if (uid.given && (!section.any() || !uid.text.empty()))
      values.user = cutTo(uid.text, kUserLimit);
    // The password is cut to its limit just as the user is; only its presence reaches the trace.
    if (authStr.given) values.password = cutTo(authStr.text, kPasswordLimit);
    traceValues(texts, values);
    return openConnection(dbc, texts, values);
  } catch (const std::bad_alloc &) {
    return failWith(dbc, texts.function, "S1001", texts.outOfMemory);
  }
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API
SQLDriverConnect(SQLHDBC hdbc, SQLHWND hwnd, SQLCHAR *szConnStrIn, SQLSMALLINT cbConnStrIn,
                 SQLCHAR *szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT *pcbConnStrOut,
                 SQLUSMALLINT fDriverCompletion) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLDriverConnect] lpdbc             = $%08lX", tracePointer(hdbc));
  TracePrintf(kTraceArg, "                   hwnd              = %5d",
              static_cast<int>(reinterpret_cast<intptr_t>(hwnd)));
  TracePrintf(kTraceArg, "                   szConnStrIn       = $%08lX",
              tracePointer(szConnStrIn));
  TracePrintf(kTraceArg, "                   cbConnStrIn       = %5d", cbConnStrIn);
  TracePrintf(kTraceArg, "                   szConnStrOut      = $%08lX",
              tracePointer(szConnStrOut));
  TracePrintf(kTraceArg, "                   cbConnStrOutMax   = %5d", cbConnStrOutMax);
  TracePrintf(kTraceArg, "                   pcbConnStrOut     = $%08lX",
              tracePointer(pcbConnStrOut));
  TracePrintf(kTraceArg, "                   fDriverCompletion = %5d", fDriverCompletion);

  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle("SQLDriverConnect", "NULL == lpdbc / *lpdbc");
  const ConnectTexts &texts = kDriverConnectTexts;
  if (dbc->connected == 1) return failWith(dbc, texts.function, "08002", texts.alreadyConnected);

  CallerText input = callerText(szConnStrIn, cbConnStrIn);
  // A negative buffer size counts as a bad length only when there is an output buffer; with a null
  // szConnStrOut, any size is accepted.
  if (!input.validLength || (szConnStrOut != nullptr && cbConnStrOutMax < 0))
    return failWith(dbc, texts.function, "S1090", texts.badLength);

  try {
    return driverConnect(dbc, input.text, szConnStrOut, cbConnStrOutMax, pcbConnStrOut);
  } catch (const std::bad_alloc &) {
    return failWith(dbc, texts.function, "S1001", texts.outOfMemory);
  }
}

// Takes no argument into account and answers SQL_SUCCESS without opening a connection.
extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC, SQLCHAR *, SQLSMALLINT,
                                                           SQLCHAR *, SQLSMALLINT, SQLSMALLINT *) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceReturn, "[SQLBrowseConnect] SQL_SUCCESS");
  return SQL_SUCCESS;
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC hdbc) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLDisconnect] lpdbc = $%08lX", tracePointer(hdbc));
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle("SQLDisconnect", "NULL == lpdbc / *lpdbc");
  // Open statements are checked first, so a DBC that still counts statements fails with 25000
  // before its connection state is looked at.
  if (dbc->statementCount > 0)
    return failWith(dbc, "SQLDisconnect", "25000", "[SQLDisconnect] transaction in progress");
  // Disconnecting a DBC that is not connected is a warning, not an error.
  if (dbc->connected == 0)
    return warnWith(dbc, "SQLDisconnect", "08003", "[SQLDisconnect] not connected");
  if (dbc->msqlSocket < 0)
    return failWith(dbc, "SQLDisconnect", "58004", "[SQLDisconnect] no valid mSQL handle");

  useLoginLimit(*dbc);  // the closing request keeps to it
  msqlCloseServer(dbc->msqlSocket);
  // Clearing connected lets the next SQLConnect or SQLDriverConnect pass its 08002 check.
  dbc->connected = 0;
  dbc->msqlSocket = -1;
  return succeed("SQLDisconnect");
}

}  // namespace kelpo::driver
