// What a back end does for the dialog layer: it stands for the user. The
// core owns windows and messages; a back end shows them (or reads a script)
// and says what the user did.
#pragma once

#include <string>
#include <vector>

#include "dialog.h"
#include "pm.h"

namespace kelpo::pm {

// One user action, which the core turns into a message for the dialog.
struct UserAction {
  enum class Kind { kCommand, kControl, kClose, kFail };
  Kind kind = Kind::kFail;
  ULONG id = 0;     // the control
  USHORT code = 0;  // WM_CONTROL: the notification; WM_COMMAND: the source
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Empty when dialogs can be shown, else why not (for standard error).
  virtual std::string unavailableReason() = 0;
  // Around the modal loop: before WM_INITDLG, after it, at dismissal.
  virtual void dialogOpened(const Dialog &dialog) = 0;
  virtual void dialogInitialised(const Dialog &dialog) = 0;
  virtual void dialogDismissed(const Dialog &dialog) = 0;
  // Waits for the user. State changes without a message (typing) are made on
  // the dialog directly; the actions returned are delivered in order. A
  // kFail action ends the dialog with DID_ERROR.
  virtual std::vector<UserAction> nextActions(Dialog &dialog) = 0;
  virtual ULONG messageBox(const std::string &text, const std::string &caption, ULONG style) = 0;
  // Fills lReturn (and szFullFile on DID_OK); false when it cannot be shown.
  virtual bool fileDialog(FILEDLG &fileDialog) = 0;
  // WinTerminate: give the terminal back.
  virtual void shutdown() = 0;
};

}  // namespace kelpo::pm
