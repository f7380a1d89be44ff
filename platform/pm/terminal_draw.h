// Small drawing helpers for the terminal back end (curses).
#pragma once

#include <curses.h>

#include <string>

namespace kelpo::pm {

struct ScreenPoint {
  int row = 0;
  int col = 0;
};

// The top left corner of a box `rows` x `cols` (border included), centred on
// the screen and moved down and right by `nesting` steps, never off the top.
ScreenPoint centredBox(int rows, int cols, int nesting);
// A blank box with a border and the title in its top border.
void drawBox(ScreenPoint at, int rows, int cols, const std::string &title);
// `text` at `at`, cut or padded with blanks to `width` cells.
void putText(ScreenPoint at, const std::string &text, int width, attr_t attributes = A_NORMAL);
// A push button's face: "[ Okay ]", or "[>Okay<]" for the one Enter presses.
std::string buttonFace(const std::string &label, bool isDefault);

}  // namespace kelpo::pm
