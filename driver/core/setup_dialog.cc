#include "setup_dialog.h"

#include <string>
#include <type_traits>

#include "pm.h"
#include "setup_dialog_ids.h"
#include "setup_fields.h"

namespace kelpo::driver {

static_assert(std::is_same_v<SetupOwnerWindow, HWND>);

namespace {

// The entry being edited, from WM_INITDLG to the user's command. One setup
// dialog runs in a process at a time: the manager runs it modally.
DrvEntry *setupEntry = nullptr;

// A field's text, up to the most a value holds.
std::string fieldText(HWND hwnd, ULONG id) {
  char text[kDrvTextSize] = "";
  WinQueryDlgItemText(hwnd, id, sizeof text, text);
  return text;
}

void fillFields(HWND hwnd) {
  SetupFields fields;
  if (!readSetupFields(setupEntry, &fields)) {
    // Closes the dialog as soon as it is up, as Cancel would.
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    return;
  }
  WinSetDlgItemText(hwnd, kSetupUserField, fields.user.c_str());
  WinSetDlgItemText(hwnd, kSetupDatabaseField, fields.database.c_str());
  WinSetDlgItemText(hwnd, kSetupHostField, fields.host.c_str());
}

void storeFields(HWND hwnd) {
  SetupFields fields;
  fields.user = fieldText(hwnd, kSetupUserField);
  fields.database = fieldText(hwnd, kSetupDatabaseField);
  fields.host = fieldText(hwnd, kSetupHostField);
  storeSetupFields(setupEntry, fields);
}

MRESULT setupDialogProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      setupEntry = static_cast<DrvEntry *>(PVOIDFROMMP(mp2));
      fillFields(hwnd);
      return MRFROMLONG(0);
    case WM_COMMAND:
      switch (static_cast<USHORT>(SHORT1FROMMP(mp1))) {
        case DID_OK:
          storeFields(hwnd);
          setupEntry = nullptr;
          WinDismissDlg(hwnd, 1);
          return MRFROMLONG(0);
        case DID_CANCEL:
          setupEntry = nullptr;
          WinDismissDlg(hwnd, 0);
          return MRFROMLONG(0);
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void runSetupDialog(SetupOwnerWindow owner, HMODULE module, DrvEntry *entry) {
  // The dialog's result tells nothing more: the entry shows what it did.
  WinDlgBox(HWND_DESKTOP, owner, setupDialogProcedure, module, kSetupDialogId, entry);
}

}  // namespace kelpo::driver
