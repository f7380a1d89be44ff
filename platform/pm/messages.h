// Delivering messages to dialogs and controls, in the order the original
// system keeps: a sent message runs at once, a posted one after the message
// in progress returns.
#pragma once

#include "dialog.h"
#include "pm.h"

namespace kelpo::pm {

// Runs `msg` on `hwnd` now: the dialog's procedure, or the control's own
// handling. 0 for a window that does not exist.
MRESULT sendMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The control messages (EM_, BM_, LM_) on control `index` of `dialog`.
MRESULT controlMessage(Dialog &dialog, std::size_t index, ULONG msg, MPARAM mp1, MPARAM mp2);

// Delivers posted messages until none is left or `running` is dismissed.
// Messages for windows that no longer exist are dropped.
void deliverPosted(const Dialog &running);

}  // namespace kelpo::pm
