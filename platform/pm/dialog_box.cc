// The modal dialog calls: WinDlgBox and its loop, WinDismissDlg,
// WinDefDlgProc, WinPostMsg.
#include <cstdio>
#include <string>

#include "backend.h"
#include "controls.h"
#include "dialog.h"
#include "messages.h"
#include "pm.h"
#include "session.h"
#include "template_lookup.h"

namespace kelpo::pm {
namespace {

// Makes the dialog's windows known for exactly as long as its loop runs.
class DialogWindows {
 public:
  // Registering in the constructor and removing in the destructor ties the dialog's handles to
  // this object's scope. Calls made with them after runDialog returns find nothing.
  explicit DialogWindows(Dialog &dialog) : dialog_(dialog) {
    Session::instance().addDialog(dialog);
  }
  ~DialogWindows() { Session::instance().removeDialog(dialog_); }
  DialogWindows(const DialogWindows &) = delete;
  DialogWindows &operator=(const DialogWindows &) = delete;

 private:
  Dialog &dialog_;
};

// Turns one backend action into a message sent to the dialog procedure. A kFail action never
// reaches the procedure; it ends the loop directly with DID_ERROR.
void deliverAction(Dialog &dialog, const UserAction &action) {
  switch (action.kind) {
    case UserAction::Kind::kCommand:
      sendMessage(dialog.hwnd, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(action.id)),
                  MPFROM2SHORT(action.code, 0));
      break;
    case UserAction::Kind::kControl: {
      int index = findControl(dialog.controls, action.id);
      // An id that names no control still sends the notice, with a zero window handle as mp2.
      HWND control = index >= 0 ? dialog.controlWindows[static_cast<std::size_t>(index)] : 0;
      sendMessage(dialog.hwnd, WM_CONTROL,
                  MPFROM2SHORT(static_cast<USHORT>(action.id), action.code),
                  MPFROMLONG(static_cast<ULONG>(control)));
      break;
    }
    // The procedure decides what close means; WinDefDlgProc turns it into a posted cancel.
    case UserAction::Kind::kClose: sendMessage(dialog.hwnd, WM_CLOSE, nullptr, nullptr); break;
    case UserAction::Kind::kFail:
      dialog.dismissed = true;
      dialog.result = DID_ERROR;
      break;
  }
}

ULONG runDialog(PFNWP procedure, HMODULE module, ULONG idDlg, PVOID createParams) {
  Backend &backend = Session::instance().backend();
  std::string unavailable = backend.unavailableReason();
  if (!unavailable.empty()) {
    std::fprintf(stderr, "%s\n", unavailable.c_str());
    return DID_ERROR;
  }
  const PMDLGTEMPLATE *dialogTemplate = findTemplate(module, idDlg);
  if (dialogTemplate == nullptr) {
    std::fprintf(stderr, "kelpo pm: module %lu has no dialog template %lu\n", module, idDlg);
    return DID_ERROR;
  }
  Dialog dialog;
  dialog.id = idDlg;
  dialog.dialogTemplate = dialogTemplate;
  // Item 0 is the frame and its text becomes the title, so a template needs at least one item. A
  // null text gives an empty title.
  const char *title = dialogTemplate->items[0].text;
  dialog.title = title != nullptr ? title : "";
  dialog.procedure = procedure;
  dialog.controls = controlsFromTemplate(*dialogTemplate);
  // Registration must come before the first sendMessage, so calls the procedure makes with its
  // handle during WM_INITDLG find the dialog.
  DialogWindows windows(dialog);

  backend.dialogOpened(dialog);
  sendMessage(dialog.hwnd, WM_INITDLG, nullptr, createParams);
  backend.dialogInitialised(dialog);
  // Messages posted while WM_INITDLG was handled arrive before the backend is first asked for user
  // actions.
  deliverPosted(dialog);
  while (!dialog.dismissed) {
    for (const UserAction &action : backend.nextActions(dialog)) {
      // A dismissal made while an earlier action in the batch was handled drops the rest of the
      // batch.
      if (dialog.dismissed) break;
      deliverAction(dialog, action);
      deliverPosted(dialog);
    }
  }
  backend.dialogDismissed(dialog);
  return dialog.result;
}

}  // namespace
}  // namespace kelpo::pm

extern "C" {

ULONG WinDlgBox(HWND, HWND, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
  return kelpo::pm::runDialog(pfnDlgProc, hmod, idDlg, pCreateParams);
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  kelpo::pm::WindowTarget target;
  // Only a dialog's own handle counts. A handle that resolves to one of its controls, or to
  // nothing, returns 0. Dismissal only sets flags, and the loop ends once the current message
  // returns.
  if (!kelpo::pm::Session::instance().find(hwndDlg, target) || target.control >= 0) return 0;
  target.dialog->dismissed = true;
  target.dialog->result = usResult;
  return 1;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM) {
  switch (msg) {
    // Any command dismisses with its command id as the result, so an OK button whose id is DID_OK
    // returns DID_OK.
    case WM_COMMAND: WinDismissDlg(hwndDlg, static_cast<USHORT>(SHORT1FROMMP(mp1))); break;
    case WM_CLOSE:
      // Posting instead of sending makes the cancel command arrive after WM_CLOSE has returned,
      // marked as coming from CMDSRC_OTHER.
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, 0));
      break;
    default: break;
  }
  return nullptr;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  kelpo::pm::WindowTarget target;
  auto &session = kelpo::pm::Session::instance();
  if (!session.find(hwnd, target)) return 0;
  // Posting only queues the message on the session, and runDialog's deliverPosted delivers it
  // later. An unknown handle returns 0 and queues nothing.
  session.posted().push_back({hwnd, msg, mp1, mp2});
  return 1;
}

}  // extern "C"
