/*
 * Routes messages either to a dialog's procedure or to built-in handling of control messages, and
 * drains the session's queue of posted messages. sendMessage looks up the window in the Session. A
 * dialog window goes to its procedure, or to WinDefDlgProc when it has none. A control window goes
 * to controlMessage, which changes the Control's fields directly. Posted messages wait in the
 * session queue until deliverPosted sends them one at a time.
 */
#include "messages.h"

#include <string>

#include "controls.h"
#include "session.h"

namespace kelpo::pm {
namespace {

MRESULT fromBool(bool value) { return MRFROMLONG(value ? 1 : 0); }
// Widening through LONG makes a negative index such as -1 all ones, so SHORT1FROMMR reads it back
// as -1.
MRESULT fromIndex(int index) { return MRFROMLONG(static_cast<ULONG>(static_cast<LONG>(index))); }

// A list box tells its dialog when the selection changes, also when the
// program changed it.
void notifySelection(Dialog &dialog, std::size_t index) {
  // Sent, not posted, so the dialog procedure sees the change before LM_SELECTITEM returns; mp2
  // carries the list box's own window handle.
  sendMessage(dialog.hwnd, WM_CONTROL,
              MPFROM2SHORT(static_cast<USHORT>(dialog.controls[index].id), LN_SELECT),
              MPFROMLONG(static_cast<ULONG>(dialog.controlWindows[index])));
}

}  // namespace

MRESULT sendMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WindowTarget target;
  // An unknown handle, such as that of a dialog already gone, yields a null result.
  if (!Session::instance().find(hwnd, target)) return nullptr;
  Dialog &dialog = *target.dialog;
  if (target.control >= 0) {
    return controlMessage(dialog, static_cast<std::size_t>(target.control), msg, mp1, mp2);
  }
  PFNWP procedure = dialog.procedure != nullptr ? dialog.procedure : WinDefDlgProc;
  return procedure(hwnd, msg, mp1, mp2);
}

MRESULT controlMessage(Dialog &dialog, std::size_t index, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Control &control = dialog.controls.at(index);
  switch (msg) {
    case EM_SETTEXTLIMIT:
      if (!isEntryField(control)) return fromBool(false);
      control.textLimit = static_cast<USHORT>(SHORT1FROMMP(mp1));
      return fromBool(true);
    case BM_SETCHECK: {
      if (control.controlClass != PM_BUTTON) return MRFROMLONG(0);
      // BM_SETCHECK answers with the check state from before the change; setCheck is handed the
      // dialog's whole control list together with this control's index.
      int previous = control.check;
      setCheck(dialog.controls, index, SHORT1FROMMP(mp1) != 0 ? 1 : 0);
      return MRFROMLONG(static_cast<ULONG>(previous));
    }
    case BM_QUERYCHECK:
      return MRFROMLONG(control.controlClass == PM_BUTTON ? static_cast<ULONG>(control.check) : 0);
    default: break;
  }
  // Only list boxes go past here; any other control answers 0 to every message not handled above.
  if (!isListBox(control)) return MRFROMLONG(0);
  switch (msg) {
    case LM_QUERYITEMCOUNT: return MRFROMLONG(static_cast<ULONG>(control.items.size()));
    case LM_INSERTITEM: {
      // Without text the insert fails and answers kListError.
      if (mp2 == nullptr) return fromIndex(kListError);
      return fromIndex(
          insertItem(control, SHORT1FROMMP(mp1), static_cast<const char *>(PVOIDFROMMP(mp2))));
    }
    case LM_SELECTITEM: {
      int before = control.selected;
      bool done = selectItem(control, SHORT1FROMMP(mp1), LONGFROMMP(mp2) != 0);
      // Notifies only when the selection really moved, so selecting the item already selected
      // sends no LN_SELECT.
      if (done && control.selected != before) notifySelection(dialog, index);
      return fromBool(done);
    }
    case LM_QUERYSELECTION: return fromIndex(control.selected);
    case LM_QUERYITEMTEXT: {
      SHORT item = SHORT1FROMMP(mp1);
      auto *buffer = static_cast<char *>(PVOIDFROMMP(mp2));
      // The buffer size is the high short of mp1, read unsigned so that sizes up to 65535 stay
      // positive.
      LONG max = static_cast<USHORT>(SHORT2FROMMP(mp1));
      // An index out of range still writes an empty text into the buffer and answers length 0.
      if (item < 0 || static_cast<std::size_t>(item) >= control.items.size()) {
        copyText(std::string(), max, buffer);
        return MRFROMLONG(0);
      }
      return MRFROMLONG(static_cast<ULONG>(copyText(control.items[item], max, buffer)));
    }
    case LM_DELETEALL: deleteAllItems(control); return fromBool(true);
    default: return MRFROMLONG(0);
  }
}

void deliverPosted(const Dialog &running) {
  auto &queue = Session::instance().posted();
  // Dismissal is checked before each message, so whatever is still queued when the dialog ends
  // stays in the queue. The front message is copied before it is popped, so the handler may post
  // more messages.
  while (!running.dismissed && !queue.empty()) {
    PostedMessage message = queue.front();
    queue.pop_front();
    sendMessage(message.hwnd, message.msg, message.mp1, message.mp2);
  }
}

}  // namespace kelpo::pm
