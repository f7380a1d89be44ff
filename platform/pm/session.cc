/*
 * Keeps the single session of the process. It picks the back end lazily from the environment and
 * maps every window handle it hands out to a dialog or one of that dialog's controls. Handles come
 * from a counter, so a dialog that is added again gets fresh numbers.
 */
#include "session.h"

#include <cstdlib>

#include "shared_state.h"

namespace kelpo::pm {

Session &Session::instance() {
  // Before any child can be forked: the shared page exists from here on.
  static Session *session = (sharedSessionState(), new Session);
  return *session;
}

Backend &Session::backend() {
  if (!backend_) {
    const char *script = std::getenv("KELPO_PM_SCRIPT");
    // An empty KELPO_PM_SCRIPT counts as unset, so the terminal is used.
    backend_ =
        script != nullptr && *script != '\0' ? makeScriptBackend(script) : makeTerminalBackend();
  }
  return *backend_;
}

void Session::shutdown() {
  if (backend_) backend_->shutdown();
}

// The dialog's own handle maps to control -1, and each control's handle maps to its index in
// `controls`. Clearing `controlWindows` first keeps a dialog that is added a second time from
// collecting stale handles.
void Session::addDialog(Dialog &dialog) {
  dialog.hwnd = newWindow();
  windows_[dialog.hwnd] = WindowTarget{&dialog, -1};
  dialog.controlWindows.clear();
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    HWND control = newWindow();
    dialog.controlWindows.push_back(control);
    windows_[control] = WindowTarget{&dialog, static_cast<int>(i)};
  }
}

void Session::removeDialog(const Dialog &dialog) {
  windows_.erase(dialog.hwnd);
  for (HWND control : dialog.controlWindows) windows_.erase(control);
}

// Returns false for a handle that was never given out or has been removed, leaving `target`
// untouched.
bool Session::find(HWND hwnd, WindowTarget &target) const {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return false;
  target = it->second;
  return true;
}

}  // namespace kelpo::pm
