// The one dialog session of the process: the back end, the windows that
// exist, and the messages posted to them.
#pragma once

#include <deque>
#include <map>
#include <memory>

#include "backend.h"
#include "dialog.h"
#include "pm.h"

namespace kelpo::pm {

struct PostedMessage {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};

// A window: a dialog, or one of its controls.
struct WindowTarget {
  Dialog *dialog = nullptr;
  int control = -1;  // -1: the dialog itself
};

class Session {
 public:
  // Never destroyed, so that a dialog may run from an atexit handler or a
  // static destructor of the program.
  static Session &instance();

  // The back end, chosen on first use: the script KELPO_PM_SCRIPT names, else
  // the terminal.
  Backend &backend();
  // WinTerminate: the back end gives the terminal back. It stays chosen, so
  // a script goes on where it stood.
  void shutdown();

  HWND newWindow() { return nextWindow_++; }
  // Gives the dialog and its controls window numbers and makes them known.
  void addDialog(Dialog &dialog);
  void removeDialog(const Dialog &dialog);
  bool find(HWND hwnd, WindowTarget &target) const;

  std::deque<PostedMessage> &posted() { return posted_; }

 private:
  Session() = default;
  std::unique_ptr<Backend> backend_;
  std::map<HWND, WindowTarget> windows_;
  std::deque<PostedMessage> posted_;
  HWND nextWindow_ = HWND_DESKTOP + 1;
};

// Each back end's maker, in its own file.
std::unique_ptr<Backend> makeScriptBackend(const char *scriptFile);
std::unique_ptr<Backend> makeTerminalBackend();

}  // namespace kelpo::pm
