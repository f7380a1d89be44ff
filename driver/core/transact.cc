// SQLCancel and SQLTransact. The server has no transactions: statements
// take effect as they run, so a commit has nothing to do and a rollback
// cannot be done.
#include "diag.h"
#include "export.h"
#include "trace.h"

namespace kelpo::driver {

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT hstmt) {
  TracePrintf(kTraceArg, "[SQLCancel] lpstmt = $%08lX", tracePointer(hstmt));
  if (hstmt == nullptr) return invalidHandle("SQLCancel", "NULL == lpstmt");
  return succeed("SQLCancel");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLTransact(SQLHENV henv, SQLHDBC hdbc,
                                                      SQLUSMALLINT fType) {
  TracePrintf(kTraceArg, "[SQLTransact] lpenv = $%08lX", tracePointer(henv));
  TracePrintf(kTraceArg, "              lpdbc = $%08lX", tracePointer(hdbc));
  TracePrintf(kTraceArg, "              fType =  %5d", fType);
  auto *dbc = static_cast<DBC *>(hdbc);
  if ((henv == nullptr && dbc == nullptr) || (dbc != nullptr && dbc->env == nullptr))
    return invalidHandle("SQLTransact", "one handle must be specified");
  ENV *env = dbc != nullptr ? dbc->env : static_cast<ENV *>(henv);

  if (env->connectionCount == 0 || (dbc != nullptr && dbc->connected != 1))
    return failWith(env, "SQLTransact", "08003", "[SQLTransact] no open connections");
  if (fType != SQL_COMMIT && fType != SQL_ROLLBACK)
    return failWith(env, "SQLTransact", "S1012", "[SQLTransact] invalid action code");
  if (fType == SQL_ROLLBACK)
    return failWith(env, "SQLTransact", "58004", "[SQLTransact] SQL_ROLLBACK failed");
  return succeed("SQLTransact");
}

}  // namespace kelpo::driver
