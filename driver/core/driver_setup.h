// The driver's setup entry point, which the configuration manager looks up
// by name: runs the setup dialog on one of its entries (setup_dialog.h).
#pragma once

#include <sql.h>

#include "drv_entry.h"
#include "export.h"
#include "setup_dialog.h"

extern "C" {
// SQL_SUCCESS once the dialog has closed, Okay or Cancel; SQL_INVALID_HANDLE,
// and no dialog, when the connection, its environment or the entry is null.
KELPO_EXPORT SQLRETURN SQL_API SQLDriverSetup(SQLHDBC hdbc,
                                              kelpo::driver::SetupOwnerWindow hwndParent,
                                              HMODULE hModule, DrvEntry *pDrvEntry);
}
