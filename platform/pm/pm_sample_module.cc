// A library with a dialog of its own, as a driver has: its template is found
// through the module handle it was loaded under.
#include "pm.h"

namespace {

constexpr ULONG kModuleDialog = 300;
const PMDLGITEM kItems[] = {
    {kModuleDialog, PM_FRAME, "Module", 30, 30, 160, 50, WS_VISIBLE | FS_DLGBORDER,
     FCF_TITLEBAR | FCF_SYSMENU},
    {301, PM_ENTRYFIELD, "", 5, 30, 140, 8, WS_VISIBLE | WS_TABSTOP, 0},
    {DID_OK, PM_BUTTON, "OK", 5, 5, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT, 0},
    {DID_CANCEL, PM_BUTTON, "Cancel", 50, 5, 40, 14, WS_VISIBLE | WS_TABSTOP, 0},
};
const PMDLGTEMPLATE kTemplate = {kModuleDialog, kItems, sizeof kItems / sizeof kItems[0]};

MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinSetDlgItemText(hwnd, 301, "from the module");
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const PMDLGTEMPLATE *KelpoPmDialogTemplate(ULONG idDlg) {
  return idDlg == kModuleDialog ? &kTemplate : nullptr;
}

__attribute__((visibility("default"))) ULONG runModuleDialog(HWND owner, HMODULE module) {
  return WinDlgBox(HWND_DESKTOP, owner, procedure, module, kModuleDialog, nullptr);
}

}  // extern "C"
