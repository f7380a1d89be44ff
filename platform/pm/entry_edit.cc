/*
 * Keyboard editing of an entry field as pure string and cursor updates. Each function first pulls
 * the cursor back inside the text, because the program may have shortened it. keepInView then
 * moves the scroll so the cursor shows in a field of the given width.
 */
#include "entry_edit.h"

namespace kelpo::pm {

bool insertChar(std::string &text, std::size_t limit, EntryCursor &cursor, char c) {
  // A full text refuses every character, wherever the cursor stands.
  if (text.size() >= limit) return false;
  if (cursor.position > text.size()) cursor.position = text.size();
  text.insert(cursor.position, 1, c);
  ++cursor.position;
  return true;
}

bool editText(std::string &text, EntryCursor &cursor, EditKey key) {
  if (cursor.position > text.size()) cursor.position = text.size();
  std::size_t before = cursor.position;
  switch (key) {
    case EditKey::kLeft:
      if (cursor.position > 0) --cursor.position;
      return cursor.position != before;
    case EditKey::kRight:
      if (cursor.position < text.size()) ++cursor.position;
      return cursor.position != before;
    case EditKey::kHome: cursor.position = 0; return cursor.position != before;
    case EditKey::kEnd: cursor.position = text.size(); return cursor.position != before;
    case EditKey::kBackspace:
      if (cursor.position == 0) return false;
      // The cursor steps back first, so the character to its left is the one erased.
      text.erase(--cursor.position, 1);
      return true;
    case EditKey::kDelete:
      if (cursor.position >= text.size()) return false;
      text.erase(cursor.position, 1);
      return true;
  }
  return false;
}

void keepInView(const std::string &text, EntryCursor &cursor, std::size_t width) {
  if (cursor.position > text.size()) cursor.position = text.size();
  // A width of 0 is treated as 1 cell.
  if (width == 0) width = 1;
  if (cursor.position < cursor.scroll) cursor.scroll = cursor.position;
  // The cursor may stand behind the last character, so it needs a cell too.
  if (cursor.position >= cursor.scroll + width) cursor.scroll = cursor.position - width + 1;
  if (cursor.scroll > text.size()) cursor.scroll = text.size();
}

}  // namespace kelpo::pm
