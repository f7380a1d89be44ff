// Editing an entry field from the keyboard: the cursor, the part of a long
// text that shows, and the keys that change them. No I/O.
#pragma once

#include <cstddef>
#include <string>

namespace kelpo::pm {

struct EntryCursor {
  std::size_t position = 0;  // 0 .. text size
  std::size_t scroll = 0;    // first character shown
};

enum class EditKey { kLeft, kRight, kHome, kEnd, kBackspace, kDelete };

// Inserts `c` at the cursor unless the text is at `limit`; false when not.
bool insertChar(std::string &text, std::size_t limit, EntryCursor &cursor, char c);
// Moves or deletes; false when nothing changed.
bool editText(std::string &text, EntryCursor &cursor, EditKey key);
// Keeps the cursor inside the text (the program may have changed it) and in
// view of a field `width` cells wide.
void keepInView(const std::string &text, EntryCursor &cursor, std::size_t width);

}  // namespace kelpo::pm
