// SQLCancel and SQLTransact. The server has no transactions: statements
// take effect as they run, and a connection cannot leave auto-commit
// (SQLSetConnectOption refuses), so there is never work to commit or undo.
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// Every connection is in auto-commit, so both actions have nothing to do.
template <typename Handle>
SQLRETURN transact(Handle *handle, bool noConnection, SQLUSMALLINT fType) {
  if (noConnection)
    return failWith(handle, "SQLTransact", "08003", "[SQLTransact] no open connections");
  if (fType != SQL_COMMIT && fType != SQL_ROLLBACK)
    return failWith(handle, "SQLTransact", "S1012", "[SQLTransact] invalid action code");
  return succeed("SQLTransact");
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT hstmt) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLCancel] lpstmt = $%08lX", tracePointer(hstmt));
  if (hstmt == nullptr) return invalidHandle("SQLCancel", "NULL == lpstmt");
  return succeed("SQLCancel");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLTransact(SQLHENV henv, SQLHDBC hdbc,
                                                      SQLUSMALLINT fType) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLTransact] lpenv = $%08lX", tracePointer(henv));
  TracePrintf(kTraceArg, "              lpdbc = $%08lX", tracePointer(hdbc));
  TracePrintf(kTraceArg, "              fType =  %5d", fType);
  auto *dbc = static_cast<DBC *>(hdbc);
  if ((henv == nullptr && dbc == nullptr) || (dbc != nullptr && dbc->env == nullptr))
    return invalidHandle("SQLTransact", "one handle must be specified");
  // Errors go on the handle the caller reads back: the connection when one
  // is given.
  if (dbc != nullptr) return transact(dbc, dbc->connected != 1, fType);
  auto *env = static_cast<ENV *>(henv);
  return transact(env, env->connectionCount == 0, fType);
}

}  // namespace kelpo::driver
