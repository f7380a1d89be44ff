#include "driver_setup.h"

#include "diag.h"
#include "entry_lock.h"
#include "records.h"
#include "trace.h"

namespace kelpo::driver {

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLDriverSetup(SQLHDBC hdbc, SetupOwnerWindow hwndParent,
                                                         HMODULE hModule, DrvEntry *pDrvEntry) {
  {
    // The lock is not held while the dialog waits for its user, so other
    // threads go on using the driver meanwhile. The dialog reads and writes
    // only the caller's DrvEntry, which the lock does not guard.
    const EntryGuard entryGuard;
    TracePrintf(kTraceArg, "[SQLDriverSetup] lpdbc     = $%08lX", tracePointer(hdbc));
    TracePrintf(kTraceArg, "                 hwnd      = %5d", static_cast<int>(hwndParent));
    TracePrintf(kTraceArg, "                 hmod      = %5d", static_cast<int>(hModule));
    TracePrintf(kTraceArg, "                 pDrvEntry = $%08lX", tracePointer(pDrvEntry));
    auto *dbc = static_cast<DBC *>(hdbc);
    if (dbc == nullptr || dbc->env == nullptr || pDrvEntry == nullptr)
      return invalidHandle("SQLDriverSetup", "NULL handle(s)");
  }
  runSetupDialog(hwndParent, hModule, pDrvEntry);
  const EntryGuard entryGuard;
  return succeed("SQLDriverSetup");
}

}  // namespace kelpo::driver
