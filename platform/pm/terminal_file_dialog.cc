// The terminal's file dialog: the directory's entries, a name field and OK
// and Cancel. Enter on a directory goes into it, on a file chooses it; in the
// name field Enter takes the typed name (a directory is entered); Tab moves
// between list, field and buttons; Esc cancels.
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "controls.h"
#include "file_browse.h"
#include "terminal_backend.h"
#include "terminal_draw.h"
#include "terminal_screen.h"

namespace kelpo::pm {
namespace {

// These cap the browser box, which shrinks to the screen when the screen is smaller.
constexpr int kWidest = 76;
constexpr int kTallest = 22;
// Tab cycles list, name field, OK, Cancel and back to the list. kFocusCount is the modulus for Tab
// and Shift-Tab.
enum Focus { kListFocus, kNameFocus, kOkFocus, kCancelFocus, kFocusCount };

std::string currentDirectory() {
  char buffer[PATH_MAX];
  // When getcwd fails, for example on a path longer than PATH_MAX, browsing starts at the root.
  return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
}

class FileBrowser {
 public:
  explicit FileBrowser(const std::string &start) {
    // browseStart splits the given path into a directory to list and a name for the field. For
    // example, "/opt/kelpo/libkelpodr2.so" gives "/opt/kelpo" and "libkelpodr2.so". The cursor
    // goes to the end of that name.
    BrowseStart where = browseStart(start, currentDirectory());
    name_ = where.name;
    cursor_.position = name_.size();
    enter(where.directory);
  }

  // Runs until the user chooses (true, `chosen` set) or cancels.
  template <typename DrawBelow>
  bool run(const std::string &title, int nesting, DrawBelow drawBelow, std::string &chosen) {
    for (;;) {
      // draw paints only its own box, so the screen beneath is repainted on every pass before the
      // box goes on top.
      drawBelow();
      draw(title, nesting);
      int key = readKey();
      // An unknown escape sequence is dropped without cancelling, so a stray key does not lose the
      // typed name.
      if (key == kIgnoredKey) continue;
      if (key == ERR || key == kEscapeKey) return false;
      if (key == kTabKey)
        focus_ = (focus_ + 1) % kFocusCount;
      else if (key == KEY_BTAB)
        focus_ = (focus_ + kFocusCount - 1) % kFocusCount;
      else if (focus_ == kListFocus) {
        // The bound check makes Enter do nothing in an empty directory, where selected_ is 0.
        if (isEnterKey(key) && selected_ < entries_.size()) {
          const FileEntry &entry = entries_[selected_];
          // resolvePath also handles "..", so Enter on ".." goes up one directory.
          std::string path = resolvePath(directory_, entry.name);
          if (entry.directory) {
            enter(path);
          } else {
            chosen = path;
            return true;
          }
        } else {
          // moveSelection returns early on keys it does not know, so typing while the list has
          // focus changes nothing.
          moveSelection(key);
        }
      } else if (focus_ == kNameFocus && !isEnterKey(key)) {
        // Enter is left to the last branch, which takes the typed name. The limit is one below
        // CCHMAXPATH, the size the chosen path is later copied into.
        editByKey(name_, CCHMAXPATH - 1, cursor_, key);
      } else if (focus_ == kCancelFocus && (isEnterKey(key) || key == ' ')) {
        return false;
      } else if (isEnterKey(key) || (focus_ == kOkFocus && key == ' ')) {
        if (takeName(chosen)) return true;
      }
    }
  }

 private:
  void enter(const std::string &directory) {
    directory_ = directory;
    entries_ = sortEntries(listDirectory(directory), directory == "/");
    // Indices from the old listing mean nothing in the new one, so selection and scroll start over
    // at the top.
    selected_ = 0;
    top_ = 0;
  }

  // The typed name: a directory is entered, anything else chosen.
  bool takeName(std::string &chosen) {
    if (name_.empty()) return false;
    std::string path = resolvePath(directory_, name_);
    if (isDirectoryPath(path)) {
      enter(path);
      // The field is cleared after a typed directory is entered, so a second Enter does not try to
      // resolve the same name inside it.
      name_.clear();
      cursor_ = {};
      return false;
    }
    chosen = path;
    return true;
  }

  void moveSelection(int key) {
    if (entries_.empty()) return;
    int last = static_cast<int>(entries_.size()) - 1;
    int target = static_cast<int>(selected_);
    switch (key) {
      case KEY_UP: --target; break;
      case KEY_DOWN: ++target; break;
      // listRows_ is set by draw, so before the first drawing a page moves by one.
      case KEY_PPAGE: target -= listRows_; break;
      case KEY_NPAGE: target += listRows_; break;
      case KEY_HOME: target = 0; break;
      case KEY_END: target = last; break;
      default: return;
    }
    // For example, with 5 entries, selection 3, listRows_ 16 and Page Down, the target is 19,
    // which is clamped to 4.
    selected_ = static_cast<std::size_t>(std::clamp(target, 0, last));
    // Moving onto a file copies its name into the field so OK takes it. Moving onto a directory
    // leaves the field alone.
    if (!entries_[selected_].directory) {
      name_ = entries_[selected_].name;
      cursor_.position = name_.size();
    }
  }

  void draw(const std::string &title, int nesting) {
    int cols = std::min(kWidest, COLS);
    int rows = std::min(kTallest, LINES);
    int width = cols - 4;
    // Row 0 is the border and row 1 is the directory. The list runs from row 2, the name is on
    // rows - 3 and the buttons on rows - 2. For example, 22 rows give 16 list rows (2 to 17) with
    // row 18 blank.
    listRows_ = std::max(1, rows - 6);
    ScreenPoint corner = centredBox(rows, cols, nesting);
    drawBox(corner, rows, cols, title);
    std::string shown = directory_;
    if (static_cast<int>(shown.size()) > width - 11) {
      // 11 is the length of "Directory: ". A long path keeps its tail behind "...". For example,
      // with width 72 an 80-character path becomes "..." plus its last 58 characters, 61 cells in
      // all.
      shown = "..." + shown.substr(shown.size() - static_cast<std::size_t>(width - 14));
    }
    putText({corner.row + 1, corner.col + 2}, "Directory: " + shown, width);
    int count = static_cast<int>(entries_.size());
    int selected = static_cast<int>(selected_);
    if (selected < top_) top_ = selected;
    // Scrolls just enough to show the selection. For example, listRows_ 16, selection 20 and top 0
    // give top 5.
    if (selected >= top_ + listRows_) top_ = selected - listRows_ + 1;
    for (int r = 0; r < listRows_; ++r) {
      int item = top_ + r;
      std::string line;
      if (item < count) {
        const FileEntry &entry = entries_[static_cast<std::size_t>(item)];
        line = (item == selected ? "> " : "  ") + entry.name + (entry.directory ? "/" : "");
      }
      putText({corner.row + 2 + r, corner.col + 2}, line, width,
              item == selected && focus_ == kListFocus ? A_REVERSE : A_NORMAL);
    }
    int nameRow = corner.row + rows - 3;
    const std::string label = "File name: ";
    int fieldWidth = width - static_cast<int>(label.size());
    keepInView(name_, cursor_, static_cast<std::size_t>(fieldWidth));
    putText({nameRow, corner.col + 2}, label, static_cast<int>(label.size()));
    int fieldCol = corner.col + 2 + static_cast<int>(label.size());
    putText({nameRow, fieldCol}, name_.substr(cursor_.scroll), fieldWidth, A_UNDERLINE);
    // OK wears the default face unless Cancel has focus, in which case Cancel does.
    std::string ok = buttonFace("OK", focus_ != kCancelFocus);
    std::string cancel = buttonFace("Cancel", focus_ == kCancelFocus);
    putText({corner.row + rows - 2, corner.col + 2}, ok, static_cast<int>(ok.size()),
            focus_ == kOkFocus ? A_REVERSE : A_NORMAL);
    putText({corner.row + rows - 2, corner.col + 3 + static_cast<int>(ok.size())}, cancel,
            static_cast<int>(cancel.size()), focus_ == kCancelFocus ? A_REVERSE : A_NORMAL);
    if (focus_ == kNameFocus) {
      curs_set(1);
      // The cursor is placed relative to the scroll, which keepInView has just made sure is
      // visible.
      move(nameRow, fieldCol + static_cast<int>(cursor_.position - cursor_.scroll));
    } else {
      curs_set(0);
    }
    refresh();
  }

  std::string directory_;
  std::vector<FileEntry> entries_;
  std::size_t selected_ = 0;
  int top_ = 0;
  int listRows_ = 1;
  std::string name_;
  EntryCursor cursor_;
  int focus_ = kListFocus;
};

}  // namespace

bool TerminalBackend::fileDialog(FILEDLG &fileDialog) {
  enterScreen();
  std::string title = fileDialog.pszTitle != nullptr ? fileDialog.pszTitle : "";
  // strnlen stops at CCHMAXPATH, so a szFullFile without a terminator is not read past its end.
  FileBrowser browser(
      std::string(fileDialog.szFullFile, strnlen(fileDialog.szFullFile, CCHMAXPATH)));
  std::string chosen;
  bool ok = browser.run(
      title, static_cast<int>(open_.size()),
      [this] {
        if (open_.empty()) {
          erase();
        } else {
          drawDialogs();
        }
      },
      chosen);
  // The outcome travels in lReturn, and the function returns true either way. szFullFile is
  // overwritten only on OK.
  fileDialog.lReturn = ok ? DID_OK : DID_CANCEL;
  if (ok) copyText(chosen, static_cast<LONG>(CCHMAXPATH), fileDialog.szFullFile);
  leaveScreen();
  return true;
}

}  // namespace kelpo::pm
