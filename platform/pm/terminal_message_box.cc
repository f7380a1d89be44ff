// The terminal's message box: the icon word, the text, and its buttons;
// Left/Right/Tab move between them, Enter presses one, the first letter of a
// button presses it, Esc means Cancel where there is one (OK in a box that
// has only OK).
#include <curses.h>

#include <algorithm>
#include <cctype>

#include "message_box.h"
#include "terminal_backend.h"
#include "terminal_draw.h"
#include "terminal_screen.h"
#include "text_wrap.h"

namespace kelpo::pm {
namespace {

// This caps the width of wrapped text so a long message wraps instead of spanning a wide screen.
constexpr int kWidestText = 70;
constexpr int kMargin = 2;

ULONG escapeAnswer(const std::vector<MessageBoxButton> &buttons) {
  for (const MessageBoxButton &button : buttons) {
    if (button.result == MBID_CANCEL) return MBID_CANCEL;
  }
  // A box with neither Cancel nor a single button gives 0, and the loop below keeps waiting, so
  // Esc does nothing in a Yes/No box.
  return buttons.size() == 1 ? buttons[0].result : 0;
}

}  // namespace

ULONG TerminalBackend::messageBox(const std::string &text, const std::string &caption,
                                  ULONG style) {
  enterScreen();
  std::vector<MessageBoxButton> buttons = messageBoxButtons(style);
  std::size_t focus = defaultButton(style);
  std::string icon = iconWord(style);
  // The text keeps between 10 and 70 columns within the screen's margins and border. For example,
  // 80 columns give 80 - 4 - 4 = 72, capped at 70.
  int textWidth = std::max(10, std::min(kWidestText, COLS - 2 * kMargin - 4));
  std::vector<std::string> lines = wrapText(text, static_cast<std::size_t>(textWidth));
  if (!icon.empty()) lines.insert(lines.begin(), icon);
  int buttonsWidth = 0;
  for (const MessageBoxButton &button : buttons) {
    // The default face has the same length as the plain one; the 1 is the gap after each button.
    buttonsWidth += static_cast<int>(buttonFace(button.label, true).size()) + 1;
  }
  // The caption gets 4 more cells so it fits the top border without touching the corners.
  int width = std::max({buttonsWidth, static_cast<int>(caption.size()) + 4, 20});
  for (const std::string &line : lines) width = std::max(width, static_cast<int>(line.size()));
  // Text fills rows 1 to n, row n + 1 stays blank, the buttons take row n + 2 (rows - 2) and the
  // border the last row.
  int rows = static_cast<int>(lines.size()) + 4;
  int cols = width + 2 * kMargin;
  ULONG answer = 0;
  while (answer == 0) {
    // Everything beneath is repainted each pass before the box, because drawing the box does not
    // restore what it covers.
    if (open_.empty()) {
      erase();
    } else {
      drawDialogs();
    }
    ScreenPoint corner = centredBox(rows, cols, static_cast<int>(open_.size()));
    drawBox(corner, rows, cols, caption);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      putText({corner.row + 1 + static_cast<int>(i), corner.col + kMargin}, lines[i], width,
              i == 0 && !icon.empty() ? A_BOLD : A_NORMAL);
    }
    // The buttons are centred as one row, each followed by a one-cell gap.
    int col = corner.col + (cols - buttonsWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      std::string face = buttonFace(buttons[i].label, i == focus);
      putText({corner.row + rows - 2, col}, face, static_cast<int>(face.size()),
              i == focus ? A_REVERSE : A_NORMAL);
      col += static_cast<int>(face.size()) + 1;
    }
    curs_set(0);
    refresh();
    int key = readKey();
    if (key == kIgnoredKey) {
      continue;
    } else if (key == ERR) {
      answer = MBID_ERROR;
    } else if (isEnterKey(key) || key == ' ') {
      answer = buttons[focus].result;
    } else if (key == kEscapeKey) {
      answer = escapeAnswer(buttons);
    } else if (key == KEY_RIGHT || key == kTabKey) {
      focus = (focus + 1) % buttons.size();
    } else if (key == KEY_LEFT || key == KEY_BTAB) {
      focus = (focus + buttons.size() - 1) % buttons.size();
    } else if (key > 0 && key < 256) {
      for (const MessageBoxButton &button : buttons) {
        // Letters are compared case-insensitively, and the loop does not stop at a match, so the
        // last button with that first letter wins.
        if (std::tolower(key) == std::tolower(static_cast<unsigned char>(button.label[0]))) {
          answer = button.result;
        }
      }
    }
  }
  leaveScreen();
  return answer;
}

}  // namespace kelpo::pm
