// The terminal back end: dialogs drawn from their templates with curses, and
// the keyboard as the user. Dialogs here, message boxes and the file dialog
// in files of their own.
//
// Keys in a dialog: Tab and Shift-Tab move between the controls a user can
// work; Enter presses the focused push button, else the default one ("[>x<]"),
// and in a list box is LN_ENTER; Up and Down move in a list box (LN_SELECT)
// and between radio buttons of a group (which checks them), elsewhere they
// move like Tab; Space presses a push button or clicks a check box or radio
// button (BN_CLICKED); entry fields take typing up to their text limit, with
// Left, Right, Home, End, Backspace and Delete; Esc is the system menu's
// Close (WM_CLOSE); Ctrl-L redraws.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "backend.h"
#include "entry_edit.h"

namespace kelpo::pm {

class TerminalBackend : public Backend {
 public:
  TerminalBackend() = default;
  std::string unavailableReason() override;
  void dialogOpened(const Dialog &dialog) override;
  void dialogInitialised(const Dialog &) override {}
  void dialogDismissed(const Dialog &dialog) override;
  std::vector<UserAction> nextActions(Dialog &dialog) override;
  ULONG messageBox(const std::string &text, const std::string &caption, ULONG style) override;
  bool fileDialog(FILEDLG &fileDialog) override;
  void shutdown() override;

 private:
  void drawDialogs();
  void drawDialog(const Dialog &dialog, int nesting);
  int &focusOf(const Dialog &dialog);
  // The push button Enter presses: the focused one, else the default one.
  int enterButton(const Dialog &dialog);

  std::vector<const Dialog *> open_;
  std::map<HWND, int> focus_;            // dialog -> focused control
  std::map<HWND, EntryCursor> cursors_;  // entry field -> cursor
  std::map<HWND, int> listTop_;          // list box -> first item shown
  // Where the focused control wants the cursor, from the last drawing.
  int cursorRow_ = -1;
  int cursorCol_ = -1;
};

// Keys both the dialogs and the boxes use.
bool isEnterKey(int key);
// An editing key on an entry's text (cursor keys, Backspace, Delete, Home,
// End, printable characters up to `limit`); false when `key` is none of them.
bool editByKey(std::string &text, std::size_t limit, EntryCursor &cursor, int key);
constexpr int kEscapeKey = 27;
constexpr int kTabKey = '\t';
constexpr int kRedrawKey = 12;  // Ctrl-L

}  // namespace kelpo::pm
