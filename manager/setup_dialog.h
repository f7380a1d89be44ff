// The Driver Setup dialog (1100): edits one entry in place.
#pragma once

#include "pm.h"

namespace kelpo::manager {

// The dialog procedure; WM_INITDLG's mp2 is the DrvEntry. Okay ends the
// dialog with 1 after storing the fields into the entry, Cancel with 0.
MRESULT setupDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace kelpo::manager
