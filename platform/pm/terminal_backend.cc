/*
 * Runs dialogs on a curses terminal. Open dialogs are stacked in `open_` and drawn in that order,
 * so the last one is on top and is the only one with focus. nextActions redraws after every key
 * and returns as soon as a key means something to the dialog; keys that only edit or move stay
 * inside its loop. The focus of each dialog, the cursors of entry fields and the first visible row
 * of list boxes are kept by window handle, and they are dropped when the dialog is dismissed.
 */
#include "terminal_backend.h"

#include <curses.h>

#include <algorithm>
#include <memory>

#include "controls.h"
#include "geometry.h"
#include "session.h"
#include "terminal_draw.h"
#include "terminal_screen.h"

namespace kelpo::pm {
namespace {

constexpr const char *kNoTerminal =
    "kelpo pm: no terminal for the dialog; set KELPO_PM_SCRIPT to run it from a script";
constexpr int kDeleteKey = 127;
constexpr int kBackspaceKey = 8;

// A push button's command, marked as coming from a push button.
UserAction press(ULONG id) { return {UserAction::Kind::kCommand, id, CMDSRC_PUSHBUTTON}; }
UserAction notify(ULONG id, USHORT code) { return {UserAction::Kind::kControl, id, code}; }

// Returns the first interactive control that has WS_TABSTOP. Failing that, it returns the first
// interactive control, and failing that -1, which means only Enter can do anything.
int firstFocus(const Dialog &dialog) {
  int fallback = -1;
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const Control &control = dialog.controls[i];
    if (!isInteractive(control)) continue;
    if (control.style & WS_TABSTOP) return static_cast<int>(i);
    if (fallback < 0) fallback = static_cast<int>(i);
  }
  return fallback;
}

// The next control a user can work, `step` 1 forward or -1 back, wrapping.
int nextFocus(const Dialog &dialog, int from, int step) {
  int count = static_cast<int>(dialog.controls.size());
  for (int i = 1; i <= count; ++i) {
    // The second modulo turns a negative step into a wrap: from 0 with step -1 and 5 controls, (-1
    // % 5 + 5) % 5 is 4. If no control is interactive, `from` is returned; with no controls at
    // all, the loop does not run.
    int candidate = ((from + step * i) % count + count) % count;
    if (isInteractive(dialog.controls[static_cast<std::size_t>(candidate)])) return candidate;
  }
  return from;
}

// The neighbouring radio button of the same group, or -1.
int nextRadio(const Dialog &dialog, int from, int step) {
  const Control &button = dialog.controls[static_cast<std::size_t>(from)];
  // Walks only while the group stays the same. It skips controls of the group that are not radio
  // buttons and stops at a different group or at either end of the dialog.
  for (int i = from + step; i >= 0 && i < static_cast<int>(dialog.controls.size()); i += step) {
    const Control &other = dialog.controls[static_cast<std::size_t>(i)];
    if (other.group != button.group) return -1;
    if (isRadioButton(other)) return i;
  }
  return -1;
}

// The new selection after a movement key in a list of `count` items with
// `page` rows shown, or -2 when `key` moves nothing.
int listMove(int key, int selected, int count, int page) {
  // An empty list moves nothing, even for movement keys. For example, with 7 items, 4 rows and
  // item 5 selected, Page Up gives 1, and Page Down gives 9, which is clamped to 6. With nothing
  // selected, Up and Down both give 0.
  if (count == 0) return -2;
  int target;
  switch (key) {
    case KEY_UP: target = selected < 0 ? 0 : selected - 1; break;
    case KEY_DOWN: target = selected < 0 ? 0 : selected + 1; break;
    case KEY_PPAGE: target = selected - page; break;
    case KEY_NPAGE: target = selected + page; break;
    case KEY_HOME: target = 0; break;
    case KEY_END: target = count - 1; break;
    default: return -2;
  }
  return std::clamp(target, 0, count - 1);
}

}  // namespace

bool isEnterKey(int key) { return key == '\r' || key == '\n' || key == KEY_ENTER; }

// Returns true when the key was consumed. Enter, Tab and other keys return false and are left to
// the caller. Byte 127 acts as backspace, like 8. A printable byte that insertChar refuses, for
// example at the length limit, beeps but still counts as consumed.
bool editByKey(std::string &text, std::size_t limit, EntryCursor &cursor, int key) {
  switch (key) {
    case KEY_LEFT: editText(text, cursor, EditKey::kLeft); return true;
    case KEY_RIGHT: editText(text, cursor, EditKey::kRight); return true;
    case KEY_HOME: editText(text, cursor, EditKey::kHome); return true;
    case KEY_END: editText(text, cursor, EditKey::kEnd); return true;
    case KEY_BACKSPACE:
    case kDeleteKey:
    case kBackspaceKey: editText(text, cursor, EditKey::kBackspace); return true;
    case KEY_DC: editText(text, cursor, EditKey::kDelete); return true;
    default: break;
  }
  if (key >= ' ' && key < 256 && key != kDeleteKey) {
    if (!insertChar(text, limit, cursor, static_cast<char>(key))) beep();
    return true;
  }
  return false;
}

// An empty reason means the terminal can be used.
std::string TerminalBackend::unavailableReason() { return terminalUsable() ? "" : kNoTerminal; }

void TerminalBackend::dialogOpened(const Dialog &dialog) {
  enterScreen();
  open_.push_back(&dialog);
}

void TerminalBackend::dialogDismissed(const Dialog &dialog) {
  // The dialog's focus and the state kept for its controls are removed. Any dialogs still open are
  // redrawn without it.
  open_.erase(std::remove(open_.begin(), open_.end(), &dialog), open_.end());
  focus_.erase(dialog.hwnd);
  for (HWND control : dialog.controlWindows) {
    cursors_.erase(control);
    listTop_.erase(control);
  }
  if (!open_.empty()) drawDialogs();
  leaveScreen();
}

void TerminalBackend::shutdown() { restoreTerminal(); }

// The focus is made on first use and returned by reference, so the changes nextActions makes to it
// persist.
int &TerminalBackend::focusOf(const Dialog &dialog) {
  auto found = focus_.find(dialog.hwnd);
  if (found == focus_.end()) found = focus_.emplace(dialog.hwnd, firstFocus(dialog)).first;
  return found->second;
}

// A focused push button takes Enter. Otherwise the first default button does, and -1 means none.
// This uses find rather than focusOf so that drawing an unfocused dialog creates no focus entry.
int TerminalBackend::enterButton(const Dialog &dialog) {
  auto found = focus_.find(dialog.hwnd);
  if (found != focus_.end() && found->second >= 0 &&
      isPushButton(dialog.controls[static_cast<std::size_t>(found->second)])) {
    return found->second;
  }
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    if (isDefaultButton(dialog.controls[i])) return static_cast<int>(i);
  }
  return -1;
}

void TerminalBackend::drawDialogs() {
  erase();
  // Each drawDialog resets the cursor again, so only the last dialog drawn, the top one, can place
  // it.
  cursorRow_ = cursorCol_ = -1;
  for (std::size_t i = 0; i < open_.size(); ++i) drawDialog(*open_[i], static_cast<int>(i));
  if (cursorRow_ >= 0) {
    curs_set(1);
    move(cursorRow_, cursorCol_);
  } else {
    curs_set(0);
  }
}

void TerminalBackend::drawDialog(const Dialog &dialog, int nesting) {
  const PMDLGITEM &frame = dialog.dialogTemplate->items[0];
  CellBox inside = frameInside(frame);
  // Two extra rows and columns hold the border. `nesting` offsets each deeper dialog.
  ScreenPoint corner = centredBox(inside.rows + 2, inside.cols + 2, nesting);
  drawBox(corner, inside.rows + 2, inside.cols + 2, dialog.title);
  bool onTop = !open_.empty() && open_.back() == &dialog;
  int focus = onTop ? focusOf(dialog) : -1;
  int enter = enterButton(dialog);
  cursorRow_ = cursorCol_ = -1;
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const Control &control = dialog.controls[i];
    // Control i belongs to template item i + 1, because item 0 is the frame.
    CellBox cells = controlCells(frame, dialog.dialogTemplate->items[i + 1]);
    ScreenPoint at{corner.row + 1 + cells.row, corner.col + 1 + cells.col};
    bool focused = static_cast<int>(i) == focus;
    attr_t highlight = focused ? A_REVERSE : A_NORMAL;
    HWND window = dialog.controlWindows[i];
    if (isEntryField(control)) {
      EntryCursor &cursor = cursors_[window];
      // Moves the scroll offset so that the cursor stays inside the field's width.
      keepInView(control.text, cursor, static_cast<std::size_t>(cells.cols));
      putText(at, control.text.substr(cursor.scroll), cells.cols, A_UNDERLINE);
      if (focused) {
        cursorRow_ = at.row;
        cursorCol_ = at.col + static_cast<int>(cursor.position - cursor.scroll);
      }
    } else if (isPushButton(control)) {
      std::string face = buttonFace(control.text, static_cast<int>(i) == enter);
      // Centres the face. For example, 10 cells and a face of 6 gives a pad of 2. A face wider
      // than the cells is cut to fit.
      int pad = std::max(0, (cells.cols - static_cast<int>(face.size())) / 2);
      putText({at.row, at.col + pad}, face, std::min(cells.cols, static_cast<int>(face.size())),
              highlight);
    } else if (isCheckBox(control) || isRadioButton(control)) {
      std::string mark =
          isCheckBox(control) ? (control.check ? "[x]" : "[ ]") : (control.check ? "(*)" : "( )");
      putText(at, mark, 3, highlight);
      putText({at.row, at.col + 3}, " " + control.text, cells.cols - 3);
    } else if (isListBox(control)) {
      if (listHasBorder(cells)) drawBox(at, cells.rows, cells.cols, "");
      CellBox items = listItemCells(cells);
      ScreenPoint first{corner.row + 1 + items.row, corner.col + 1 + items.col};
      int &top = listTop_[window];
      int rows = items.rows;
      int count = static_cast<int>(control.items.size());
      // Scrolls so that the selection is visible: with 3 rows, item 5 selected and the top at 0,
      // the top becomes 3. The clamp then keeps the last page full; with 7 items, the top is at
      // most 4.
      if (control.selected >= 0) {
        if (control.selected < top) top = control.selected;
        if (control.selected >= top + rows) top = control.selected - rows + 1;
      }
      top = std::clamp(top, 0, std::max(0, count - rows));
      for (int r = 0; r < rows; ++r) {
        int item = top + r;
        bool chosen = item == control.selected;
        // Rows past the last item are blanked so that earlier text does not remain.
        std::string line = item < count ? (chosen ? "> " : "  ") + control.items[item] : "";
        putText({first.row + r, first.col}, line, items.cols,
                chosen && focused ? A_REVERSE : A_NORMAL);
      }
      if (focused) {
        // With no selection (-1), the cursor goes to the first row.
        cursorRow_ = first.row + std::max(0, control.selected - top);
        cursorCol_ = first.col;
      }
    } else {
      putText(at, control.text, cells.cols);
    }
  }
}

std::vector<UserAction> TerminalBackend::nextActions(Dialog &dialog) {
  int &focus = focusOf(dialog);
  for (;;) {
    drawDialogs();
    refresh();
    int key = readKey();
    // Ignored keys do nothing; the loop reads again.
    if (key == kIgnoredKey) continue;
    // An action with default values is returned when reading fails.
    if (key == ERR) return {UserAction{}};  // the terminal is gone
    if (key == kEscapeKey) return {{UserAction::Kind::kClose, 0, 0}};
    if (key == KEY_RESIZE || key == kRedrawKey) {
      // Forces a complete repaint at the next refresh.
      clearok(curscr, TRUE);
      continue;
    }
    // With no control to work, only Enter on a button does anything.
    if (focus < 0) {
      if (isEnterKey(key) && enterButton(dialog) >= 0) {
        return {press(dialog.controls[static_cast<std::size_t>(enterButton(dialog))].id)};
      }
      continue;
    }
    if (key == kTabKey) {
      focus = nextFocus(dialog, focus, 1);
      continue;
    }
    if (key == KEY_BTAB) {
      focus = nextFocus(dialog, focus, -1);
      continue;
    }
    Control &control = dialog.controls[static_cast<std::size_t>(focus)];
    // In a list box, Enter notifies LN_ENTER, and a movement that changes the selection selects
    // the item and notifies LN_SELECT. A movement key that leaves the selection where it is is
    // swallowed. A key that moves nothing (-2) falls through to the handling below.
    if (isListBox(control)) {
      if (isEnterKey(key)) return {notify(control.id, LN_ENTER)};
      CellBox cells =
          controlCells(dialog.dialogTemplate->items[0], dialog.dialogTemplate->items[focus + 1]);
      int target =
          listMove(key, control.selected, static_cast<int>(control.items.size()), cells.rows);
      if (target >= 0 && target != control.selected) {
        selectItem(control, static_cast<SHORT>(target), true);
        return {notify(control.id, LN_SELECT)};
      }
      if (target != -2) continue;
    }
    if (isEnterKey(key)) {
      int button = enterButton(dialog);
      if (button >= 0) return {press(dialog.controls[static_cast<std::size_t>(button)].id)};
      continue;
    }
    // Space presses a push button. On a check box or radio button, it clicks the control and then
    // notifies BN_CLICKED.
    if (control.controlClass == PM_BUTTON && key == ' ') {
      if (isPushButton(control)) return {press(control.id)};
      clickButton(dialog.controls, static_cast<std::size_t>(focus));
      return {notify(control.id, BN_CLICKED)};
    }
    // Arrow keys move to the next radio button in the group and check it. At the group's end they
    // do nothing, and focus does not leave the group.
    if (isRadioButton(control) &&
        (key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT)) {
      int neighbour = nextRadio(dialog, focus, key == KEY_UP || key == KEY_LEFT ? -1 : 1);
      if (neighbour >= 0) {
        focus = neighbour;
        clickButton(dialog.controls, static_cast<std::size_t>(focus));
        return {notify(dialog.controls[static_cast<std::size_t>(focus)].id, BN_CLICKED)};
      }
      continue;
    }
    // The entry field's cursor is created on its first key.
    if (isEntryField(control) &&
        editByKey(control.text, control.textLimit, cursors_[dialog.controlWindows[focus]], key)) {
      continue;
    }
    // Any other key is ignored, except that Up and Down move focus between controls.
    if (key == KEY_DOWN) focus = nextFocus(dialog, focus, 1);
    if (key == KEY_UP) focus = nextFocus(dialog, focus, -1);
  }
}

std::unique_ptr<Backend> makeTerminalBackend() { return std::make_unique<TerminalBackend>(); }

}  // namespace kelpo::pm
