// The setup dialog's template, in dialog units from the lower left, and the
// export through which the dialog layer finds the templates of this library.
#include "entry_lock.h"
#include "export.h"
#include "pm.h"
#include "setup_dialog_ids.h"

namespace kelpo::driver {

namespace {

// The labels share this id; only the entry fields and buttons carry ids that the dialog procedure
// uses.
constexpr ULONG kNoId = DID_ERROR;
constexpr ULONG kLabelStyle = WS_VISIBLE | WS_GROUP | SS_TEXT;
constexpr ULONG kFieldStyle = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL;
constexpr ULONG kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The frame comes first with the dialog's id and title; each item gives its id, class, text,
// position and size, then its styles.
constexpr PMDLGITEM kSetupDialogItems[] = {
    {kSetupDialogId, PM_FRAME, "mSQL Adv. Setup", 12, 6, 300, 64,
     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU},
    {kNoId, PM_STATIC, "User:", 5, 45, 55, 8, kLabelStyle, 0},
    {kSetupUserField, PM_ENTRYFIELD, "", 67, 47, 226, 8, kFieldStyle, 0},
    {kNoId, PM_STATIC, "Database:", 5, 35, 55, 8, kLabelStyle, 0},
    {kSetupDatabaseField, PM_ENTRYFIELD, "", 67, 37, 226, 8, kFieldStyle, 0},
    {kNoId, PM_STATIC, "Host:", 5, 25, 60, 8, kLabelStyle, 0},
    {kSetupHostField, PM_ENTRYFIELD, "", 67, 27, 226, 8, kFieldStyle, 0},
    {DID_OK, PM_BUTTON, "Okay", 10, 5, 50, 14, kButtonStyle | BS_DEFAULT, 0},
    {DID_CANCEL, PM_BUTTON, "Cancel", 70, 5, 50, 14, kButtonStyle, 0},
};

// The item count comes from the array, so an added item is counted without editing this line.
constexpr PMDLGTEMPLATE kSetupDialogTemplate = {
    kSetupDialogId, kSetupDialogItems, sizeof kSetupDialogItems / sizeof kSetupDialogItems[0]};

}  // namespace

// Only the setup dialog's id yields a template; any other id yields null.
extern "C" KELPO_EXPORT const PMDLGTEMPLATE *KelpoPmDialogTemplate(ULONG idDlg) {
  const EntryGuard entryGuard;
  return idDlg == kSetupDialogId ? &kSetupDialogTemplate : nullptr;
}

}  // namespace kelpo::driver
