/*
 * Curses helpers that the terminal dialogs, message box and file dialog share. centredBox places a
 * box, drawBox blanks it and draws its border and title, putText writes a field of fixed width,
 * and buttonFace gives a push button its face.
 */
#include "terminal_draw.h"

#include <algorithm>

namespace kelpo::pm {

ScreenPoint centredBox(int rows, int cols, int nesting) {
  ScreenPoint at;
  // Each nesting step moves the box down one row and right two columns, so a box opened over
  // another stays offset from it. For example, 24 lines, 22 rows and nesting 1 give row (24 - 22)
  // / 2 + 1 = 2. The clamp to 0 keeps a box taller than the screen from starting above it.
  at.row = std::max(0, (LINES - rows) / 2 + nesting);
  at.col = std::max(0, (COLS - cols) / 2 + 2 * nesting);
  return at;
}

void drawBox(ScreenPoint at, int rows, int cols, const std::string &title) {
  if (rows < 2 || cols < 2) return;
  // Every row is blanked first, so nothing drawn beneath shows through inside the box.
  for (int r = 0; r < rows; ++r) putText({at.row + r, at.col}, "", cols);
  mvhline(at.row, at.col + 1, ACS_HLINE, cols - 2);
  mvhline(at.row + rows - 1, at.col + 1, ACS_HLINE, cols - 2);
  mvvline(at.row + 1, at.col, ACS_VLINE, rows - 2);
  mvvline(at.row + 1, at.col + cols - 1, ACS_VLINE, rows - 2);
  mvaddch(at.row, at.col, ACS_ULCORNER);
  mvaddch(at.row, at.col + cols - 1, ACS_URCORNER);
  mvaddch(at.row + rows - 1, at.col, ACS_LLCORNER);
  mvaddch(at.row + rows - 1, at.col + cols - 1, ACS_LRCORNER);
  if (!title.empty() && cols > 6) {
    // The title is cut to cols - 4 cells so it keeps off both corners. For example, cols 10 and
    // "Settings" give width min(10, 6) = 6, which shows " Setti".
    putText({at.row, at.col + 2}, " " + title + " ",
            std::min(static_cast<int>(title.size()) + 2, cols - 4), A_BOLD);
  }
}

void putText(ScreenPoint at, const std::string &text, int width, attr_t attributes) {
  if (width <= 0 || at.row < 0 || at.row >= LINES || at.col >= COLS) return;
  std::string shown = text.substr(0, static_cast<std::size_t>(width));
  shown.resize(static_cast<std::size_t>(width), ' ');
  for (char &c : shown) {
    if (static_cast<unsigned char>(c) < ' ') c = ' ';  // a newline would break the layout
  }
  attron(attributes);
  // The count is capped at the cells left on the row, so text that is too long does not wrap onto
  // the next line.
  mvaddnstr(at.row, at.col, shown.c_str(), std::min(width, COLS - at.col));
  attroff(attributes);
}

std::string buttonFace(const std::string &label, bool isDefault) {
  return isDefault ? "[>" + label + "<]" : "[ " + label + " ]";
}

}  // namespace kelpo::pm
