#include "show_sql_error.h"

#include <sqlext.h>

#include <cstdio>

namespace kelpo::sqlpeek {
namespace {

constexpr SQLSMALLINT kMessageMax = 511;

}  // namespace

void showSqlError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLRETURN result, CallSite site) {
  // Whatever was printed on standard output so far belongs before the block.
  std::fflush(stdout);
  std::fprintf(stderr, "-----------------------\n");
  std::fprintf(stderr, "SQL error              : %d\n", result);
  std::fprintf(stderr, "line number            : %d\n", static_cast<int>(site));

  SQLCHAR state[6];
  SQLINTEGER nativeError = 0;
  SQLCHAR message[kMessageMax + 1];
  SQLSMALLINT messageLength = 0;
  for (;;) {
    state[0] = '\0';
    message[0] = '\0';
    // With info means the message was cut to fit; still worth showing.
    SQLRETURN rc =
        SQLError(env, dbc, stmt, state, &nativeError, message, kMessageMax, &messageLength);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    // The last byte is never offered to the driver, so both stay terminated.
    state[sizeof state - 1] = '\0';
    message[kMessageMax] = '\0';
    std::fprintf(stderr, "SQL state              : %s\n", reinterpret_cast<char *>(state));
    std::fprintf(stderr, "native error code      : %ld\n", static_cast<long>(nativeError));
    std::fprintf(stderr, "%s\n", reinterpret_cast<char *>(message));
  }
  std::fprintf(stderr, "-----------------------\n");
}

}  // namespace kelpo::sqlpeek
