#include "row_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>

namespace msqlsrv {

void RowReader::start(int columns) {
  const auto count = static_cast<std::size_t>(columns);
  values_.resize(count);
  shapes_.assign(count, ValueShape{});
  numberTexts_.resize(count);
}

const std::vector<ValueView> &RowReader::read(sqlite3_stmt *stmt) {
  const std::size_t columns = values_.size();
  for (std::size_t c = 0; c < columns; ++c) {
    // The connection runs in multi-thread mode, so the value needs no
    // mutex of its own: one handle instead of a lookup per call.
    sqlite3_value *v = sqlite3_column_value(stmt, static_cast<int>(c));
    ValueView &value = values_[c];
    ValueShape &shape = shapes_[c];
    const int type = sqlite3_value_type(v);
    switch (type) {
      case SQLITE_NULL: value = ValueView{nullptr, 0, true}; break;
      case SQLITE_INTEGER: {
        shape.sawInteger = true;
        // The same digits SQLite would write, without its formatter.
        char *text = numberTexts_[c].data();
        char *end = std::to_chars(text, text + kRealTextSize, sqlite3_value_int64(v)).ptr;
        value = ValueView{text, static_cast<std::size_t>(end - text), false};
        break;
      }
      case SQLITE_FLOAT: {
        shape.sawReal = true;
        char *text = numberTexts_[c].data();
        value = ValueView{text, realText(sqlite3_value_double(v), text), false};
        break;
      }
      default: {  // text or blob: the bytes as SQLite holds them
        const void *p = type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v);
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(v));
        shape.sawText = true;
        shape.longestText = std::max(shape.longestText, size);
        value = ValueView{p ? static_cast<const char *>(p) : "", size, false};
      }
    }
  }
  return values_;
}

}  // namespace msqlsrv
