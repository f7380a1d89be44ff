#include "time_limits.h"

#include <climits>
#include <cstring>

#include "msql.h"

namespace kelpo::driver {

namespace {

constexpr int kMillisecondsPerSecond = 1000;

// Seconds as milliseconds; a limit beyond what an int holds is as good as
// none being reached.
int milliseconds(SQLULEN seconds) {
  constexpr SQLULEN kLongest = INT_MAX / kMillisecondsPerSecond;
  return static_cast<int>(seconds < kLongest ? seconds : kLongest) * kMillisecondsPerSecond;
}

}  // namespace

SQLULEN defaultLoginTimeout() { return MSQL_DEFAULT_CONNECT_LIMIT / kMillisecondsPerSecond; }

SQLULEN loginTimeoutOf(const DBC &dbc) {
  return dbc.loginTimeoutSet ? dbc.loginTimeout : defaultLoginTimeout();
}

void useLoginLimit(const DBC &dbc) {
  // 0 is no limit, as ODBC has it. Unset, the library's default holds.
  int limit = dbc.loginTimeoutSet ? milliseconds(dbc.loginTimeout) : -1;
  msqlSetTimeLimits(limit, limit < 0 ? MSQL_DEFAULT_CONNECT_LIMIT : limit);
}

void useLoginLimitLeft(const DBC &dbc, std::chrono::steady_clock::time_point started) {
  int limit = dbc.loginTimeoutSet ? milliseconds(dbc.loginTimeout) : MSQL_DEFAULT_CONNECT_LIMIT;
  if (limit == 0) {  // none
    msqlSetTimeLimits(0, 0);
    return;
  }
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - started)
                   .count();
  // At least a millisecond: 0 would mean no limit at all.
  int left = spent >= limit ? 1 : limit - static_cast<int>(spent);
  msqlSetTimeLimits(left, left);
}

void useQueryLimit(const STMT &stmt) {
  SQLULEN seconds = stmt.queryTimeout != 0 ? stmt.queryTimeout : stmt.dbc->connectionTimeout;
  msqlSetTimeLimits(-1, milliseconds(seconds));
}

ClientFailure clientFailure(const char *errorText) {
  // A connect that timed out names the server and port after the text.
  if (std::strncmp(errorText, MSQL_TIMED_OUT_TEXT, sizeof MSQL_TIMED_OUT_TEXT - 1) == 0)
    return ClientFailure::TimedOut;
  if (std::strncmp(errorText, MSQL_RESULT_TOO_LARGE_TEXT, sizeof MSQL_RESULT_TOO_LARGE_TEXT - 1) ==
      0)
    return ClientFailure::TooLarge;
  if (std::strcmp(errorText, MSQL_OUT_OF_MEMORY_TEXT) == 0) return ClientFailure::OutOfMemory;
  if (std::strcmp(errorText, MSQL_SERVER_GONE_TEXT) == 0 ||
      std::strcmp(errorText, MSQL_OUT_OF_STEP_TEXT) == 0)
    return ClientFailure::Lost;
  return ClientFailure::Refused;
}

const char *failureState(ClientFailure failure, const char *refused) {
  switch (failure) {
    case ClientFailure::Refused: return refused;
    case ClientFailure::Lost: return "08S01";
    case ClientFailure::TimedOut: return "S1T00";
    case ClientFailure::TooLarge:
    case ClientFailure::OutOfMemory: return "S1001";
  }
  return refused;
}

}  // namespace kelpo::driver
