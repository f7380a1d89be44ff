/*
 * Edits one DrvEntry in place for the Driver Setup dialog. WM_INITDLG stores the entry in
 * editedEntry, shows its name, limits each edit field's length and fills the controls from
 * readEntryFields. Okay reads every control into a SetupFields and passes it to storeSetupFields
 * before ending the dialog. Advanced may change the entry's keys and then refreshes the controls.
 * Info probes whatever driver path the field currently holds.
 */
#include "setup_dialog.h"

#include <string>

#include "advanced_setup.h"
#include "dialog_ids.h"
#include "driver_probe.h"
#include "entry_fields.h"

namespace kelpo::manager {

namespace {

// The entry the dialog works on; one setup dialog runs at a time.
DrvEntry *editedEntry = nullptr;

// Sends check state 1 or 0 to a check box or radio button.
void setCheck(HWND dialog, ULONG id, bool checked) {
  WinSendDlgItemMsg(dialog, id, BM_SETCHECK, MPFROMSHORT(checked ? 1 : 0), nullptr);
}

bool isChecked(HWND dialog, ULONG id) {
  return SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, nullptr, nullptr)) != 0;
}

// At most kMaxItemText characters.
std::string fieldText(HWND dialog, ULONG id) {
  // Bounded by sizeof text, so a longer field comes back cut to kMaxItemText characters.
  char text[kMaxItemText + 1] = "";
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

// Sets what the entry's keys speak of and leaves the other fields as they are.
void fillFields(HWND dialog, const DrvEntry &entry) {
  const EntryFieldValues values = readEntryFields(entry);
  if (values.comment) WinSetDlgItemText(dialog, kSetupComment, values.comment->c_str());
  if (values.tracingOn) setCheck(dialog, kSetupTracing, true);
  if (values.traceToStdout) {
    // Sets both buttons, so exactly one output target is shown checked when the entry names one.
    setCheck(dialog, kSetupToStdout, *values.traceToStdout);
    setCheck(dialog, kSetupToStderr, !*values.traceToStdout);
  }
  if (values.driverFile) WinSetDlgItemText(dialog, kSetupDriverFile, values.driverFile->c_str());
  if (values.dsn) WinSetDlgItemText(dialog, kSetupDsn, values.dsn->c_str());
}

void initDialog(HWND dialog, DrvEntry *entry) {
  editedEntry = entry;
  WinSetDlgItemText(dialog, kSetupName, entry->name);
  for (auto [id, limit] : {std::pair{kSetupName, kNameLimit},
                           {kSetupComment, kCommentLimit},
                           {kSetupDriverFile, kDriverFileLimit},
                           {kSetupDsn, kDsnLimit}}) {
    // Caps typing in each field at the size the entry can store.
    WinSendDlgItemMsg(dialog, id, EM_SETTEXTLIMIT, MPFROMSHORT(limit), nullptr);
  }
  fillFields(dialog, *entry);
}

void storeFields(HWND dialog, DrvEntry &entry) {
  SetupFields fields;
  fields.name = fieldText(dialog, kSetupName);
  fields.comment = fieldText(dialog, kSetupComment);
  fields.driverFile = fieldText(dialog, kSetupDriverFile);
  fields.dsn = fieldText(dialog, kSetupDsn);
  fields.tracing = isChecked(dialog, kSetupTracing);
  fields.toStdout = isChecked(dialog, kSetupToStdout);
  // Both output flags go in as they stand; storeSetupFields decides how they combine with tracing.
  fields.toStderr = isChecked(dialog, kSetupToStderr);
  storeSetupFields(entry, fields);
}

void onCommand(HWND dialog, ULONG command) {
  switch (command) {
    case kSetupOkay:
      // Stored before dismissing, so a caller that sees 1 finds the entry already updated.
      storeFields(dialog, *editedEntry);
      WinDismissDlg(dialog, 1);
      break;
    case kSetupCancel: WinDismissDlg(dialog, 0); break;
    case kSetupAdvanced:
      runAdvancedSetup(dialog, *editedEntry);
      // Advanced may have changed keys the controls show, so they are refilled from the entry.
      fillFields(dialog, *editedEntry);
      break;
    case kSetupFileList: selectDriverFile(dialog); break;
    case kSetupInfo: {
      char path[CCHMAXPATH] = "";
      // Reads the field rather than the entry, so an edited but not yet stored path is the one
      // probed.
      WinQueryDlgItemText(dialog, kSetupDriverFile, sizeof path, path);
      probeDriver(dialog, path);
      break;
    }
    default: break;
  }
}

}  // namespace

MRESULT setupDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: initDialog(dialog, static_cast<DrvEntry *>(PVOIDFROMMP(mp2))); return nullptr;
    case WM_CONTROL: {
      const auto id = static_cast<USHORT>(SHORT1FROMMP(mp1));
      // Choosing where trace output goes means tracing is wanted.
      if (id == kSetupToStderr || id == kSetupToStdout) setCheck(dialog, kSetupTracing, true);
      return nullptr;
    }
    case WM_COMMAND: onCommand(dialog, static_cast<USHORT>(SHORT1FROMMP(mp1))); return nullptr;
    // The system menu's Close acts as Cancel.
    case WM_CLOSE: onCommand(dialog, kSetupCancel); return nullptr;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace kelpo::manager
