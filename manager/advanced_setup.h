// Advanced of the setup dialog: the driver's own setup routine on the entry.
#pragma once

#include "drv_entry.h"
#include "pm.h"

namespace kelpo::manager {

// Loads the library named by the entry's last driver key and runs its
// SQLDriverSetup on `entry` with `dialog` as owner; failures are told in
// message boxes. The entry's keys may change.
void runAdvancedSetup(HWND dialog, DrvEntry &entry);

}  // namespace kelpo::manager
