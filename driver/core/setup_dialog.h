// Running the driver's setup dialog on one configuration entry. Kept free of
// the dialog layer's header, whose window types clash with sql.h's, so that
// SQLDriverSetup can check its connection handle beside it.
#pragma once

#include <cstdint>

#include "dos.h"
#include "drv_entry.h"

namespace kelpo::driver {

// The dialog layer's HWND (checked where both are seen).
using SetupOwnerWindow = std::uintptr_t;

// Runs the dialog modally, owned by `owner`, from the template in `module`.
// Okay stores the fields into the entry's dsn key; Cancel, or an entry
// without keys, leaves the entry as it was.
void runSetupDialog(SetupOwnerWindow owner, HMODULE module, DrvEntry *entry);

}  // namespace kelpo::driver
