// The error block printed after a failing ODBC call.
#pragma once

#include <sql.h>

namespace kelpo::sqlpeek {

// Where each checked call sits; an error block prints it as the line number.
enum CallSite : int {
  kSiteAllocEnv = 203,
  kSiteAllocConnect = 213,
  kSiteSetConnectOption = 223,
  kSiteConnect = 242,
  kSiteTransact = 285,
  kSiteDisconnect = 292,
  kSiteFreeConnect = 299,
  kSiteFreeEnv = 308,
  kSiteAllocStmt = 411,
  kSitePrepare = 417,
  kSiteExecute = 423,
  kSiteDescribeCol = 469,
  kSiteColAttributes = 529,
  kSiteFetch = 561,
  kSiteFreeStmt = 583,
};

// Prints the result, the call site and every diagnostic record the handles
// hold, on standard error. Any handle may be null.
void showSqlError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLRETURN result, CallSite site);

}  // namespace kelpo::sqlpeek
