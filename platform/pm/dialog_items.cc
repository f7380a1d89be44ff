// The calls that reach a dialog's controls by id.
#include "controls.h"
#include "dialog.h"
#include "messages.h"
#include "pm.h"
#include "session.h"

namespace kelpo::pm {
namespace {

Control *itemOf(HWND hwndDlg, ULONG idItem, Dialog **dialog = nullptr, int *index = nullptr) {
  WindowTarget target;
  if (!Session::instance().find(hwndDlg, target) || target.control >= 0) return nullptr;
  int found = findControl(target.dialog->controls, idItem);
  if (found < 0) return nullptr;
  if (dialog != nullptr) *dialog = target.dialog;
  if (index != nullptr) *index = found;
  return &target.dialog->controls[static_cast<std::size_t>(found)];
}

}  // namespace
}  // namespace kelpo::pm

extern "C" {

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  kelpo::pm::Dialog *dialog = nullptr;
  int index = -1;
  if (kelpo::pm::itemOf(hwndDlg, idItem, &dialog, &index) == nullptr) return nullptr;
  return kelpo::pm::controlMessage(*dialog, static_cast<std::size_t>(index), msg, mp1, mp2);
}

// The program's own text is kept whole, also beyond an entry field's limit:
// the limit stops the user's typing, and cutting a stored value the user
// never touched would lose it on Okay.
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  kelpo::pm::Control *control = kelpo::pm::itemOf(hwndDlg, idItem);
  if (control == nullptr) return 0;
  control->text = pszText != nullptr ? pszText : "";
  return 1;
}

LONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
  const kelpo::pm::Control *control = kelpo::pm::itemOf(hwndDlg, idItem);
  if (control == nullptr) {
    kelpo::pm::copyText(std::string(), lMaxText, pszText);
    return 0;
  }
  return kelpo::pm::copyText(control->text, lMaxText, pszText);
}

}  // extern "C"
