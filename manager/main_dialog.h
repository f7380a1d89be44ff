// The main dialog (1000): the list of entries, Add, Setup, Delete, Close
// and Abort.
#pragma once

#include "pm.h"

namespace kelpo::manager {

// The dialog procedure; WM_INITDLG's mp2 points to the head of the entry
// list (a DrvEntry **), which Add and Delete may change. Close ends the
// dialog with 1, Abort and the system menu's Close with 0.
MRESULT mainDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace kelpo::manager
