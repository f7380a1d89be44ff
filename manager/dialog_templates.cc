/*
 * Holds the layouts of the main and Driver Setup dialogs as constant item tables and hands them
 * out by dialog id through the exported KelpoPmDialogTemplate. Each table starts with the frame
 * item, which carries the dialog's own id, title and frame flags, followed by its controls, whose
 * ids come from dialog_ids.h. Any other id yields nullptr.
 */
#include "dialog_templates.h"

#include <iterator>

#include "dialog_ids.h"

namespace kelpo::manager {
namespace {

// Style sets shared by both tables, so a change here reaches every label, entry field, push button
// or list box of that kind.
constexpr ULONG kFrameStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU;
constexpr ULONG kLabel = SS_TEXT | WS_VISIBLE | WS_GROUP;
constexpr ULONG kEntryField = ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kPushButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kListBox = WS_TABSTOP | WS_VISIBLE | WS_GROUP;

constexpr PMDLGITEM kMainItems[] = {
    {kMainDialog, PM_FRAME, "Kelpomgr", 12, 6, 236, 134, kFrameStyle, kFrameFlags},
    {kMainList, PM_LISTBOX, "", 5, 5, 178, 102, kListBox, 0},
    {kNoId, PM_STATIC, "Kelpo Driver Manager V ", 22, 120, 130, 8, kLabel, 0},
    {kMainVersion, PM_STATIC, "x.xx.x", 132, 120, 31, 8, kLabel, 0},
    {kMainClose, PM_BUTTON, "Close", 190, 110, 40, 14, kPushButton | WS_GROUP, 0},
    {kMainAbort, PM_BUTTON, "Abort", 190, 90, 40, 14, kPushButton, 0},
    {kMainSetup, PM_BUTTON, "Setup", 190, 70, 40, 14, kPushButton, 0},
    {kMainAdd, PM_BUTTON, "Add", 190, 30, 40, 14, kPushButton, 0},
    {kMainDelete, PM_BUTTON, "Delete", 190, 10, 40, 14, kPushButton, 0},
};

// In the setup table, the tracing check box and the first radio button each start a WS_GROUP.
// kSetupToStderr has no WS_TABSTOP, so the radio pair takes a single tab stop.
constexpr PMDLGITEM kSetupItems[] = {
    {kSetupDialog, PM_FRAME, "Driver Setup", 12, 6, 300, 104, kFrameStyle, kFrameFlags},
    {kNoId, PM_STATIC, "Name:", 5, 85, 55, 8, kLabel, 0},
    {kSetupName, PM_ENTRYFIELD, "", 67, 87, 226, 8, kEntryField, 0},
    {kNoId, PM_STATIC, "Comment:", 5, 75, 55, 8, kLabel, 0},
    {kSetupComment, PM_ENTRYFIELD, "", 67, 77, 226, 8, kEntryField, 0},
    {kNoId, PM_STATIC, "Driver File:", 5, 65, 60, 8, kLabel, 0},
    {kSetupDriverFile, PM_ENTRYFIELD, "", 67, 67, 226, 8, kEntryField, 0},
    {kSetupFileList, PM_BUTTON, "File List", 5, 45, 62, 14, kPushButton | WS_GROUP, 0},
    {kSetupTracing, PM_BUTTON, "Tracing enabled", 95, 52, 90, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE | WS_GROUP, 0},
    // The two radio buttons form a group of their own.
    {kSetupToStdout, PM_BUTTON, "to 'stdout'", 195, 52, 100, 10,
     BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE | WS_GROUP, 0},
    {kSetupToStderr, PM_BUTTON, "to 'stderr'", 195, 42, 100, 10, BS_AUTORADIOBUTTON | WS_VISIBLE,
     0},
    {kNoId, PM_STATIC, "replacement DSN:", 5, 26, 80, 8, kLabel, 0},
    {kSetupDsn, PM_ENTRYFIELD, "", 92, 27, 201, 8, kEntryField, 0},
    {kSetupOkay, PM_BUTTON, "Okay", 10, 5, 50, 14, kPushButton | BS_DEFAULT | WS_GROUP, 0},
    {kSetupCancel, PM_BUTTON, "Cancel", 70, 5, 50, 14, kPushButton, 0},
    {kSetupAdvanced, PM_BUTTON, "Advanced", 180, 5, 50, 14, kPushButton, 0},
    {kSetupInfo, PM_BUTTON, "Info", 240, 5, 50, 14, kPushButton, 0},
};

// std::size counts each table's items at compile time, so adding a row needs no count kept by
// hand.
constexpr PMDLGTEMPLATE kMainTemplate = {kMainDialog, kMainItems, std::size(kMainItems)};
constexpr PMDLGTEMPLATE kSetupTemplate = {kSetupDialog, kSetupItems, std::size(kSetupItems)};

}  // namespace
}  // namespace kelpo::manager

// The dialog layer calls this with the id of the dialog it is loading, and nullptr tells it there
// is no template for that id.
extern "C" const PMDLGTEMPLATE *KelpoPmDialogTemplate(ULONG idDlg) {
  switch (idDlg) {
    // Both pointers refer to constexpr tables with static storage, so they stay valid for the life
    // of the program.
    case kelpo::manager::kMainDialog: return &kelpo::manager::kMainTemplate;
    case kelpo::manager::kSetupDialog: return &kelpo::manager::kSetupTemplate;
    default: return nullptr;
  }
}
