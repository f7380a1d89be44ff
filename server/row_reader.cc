#include "row_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "value_writer.h"

namespace msqlsrv {

namespace {

void sawText(ValueShape &shape, std::size_t size) {
  shape.sawText = true;
  shape.longestText = std::max(shape.longestText, size);
}

// The bytes of a text or blob as SQLite holds them; a value SQLite could not
// give (out of memory) is taken as empty.
const char *bytesOf(sqlite3_value *v, int type, std::size_t &size) {
  const void *p = type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v);
  size = p ? static_cast<std::size_t>(sqlite3_value_bytes(v)) : 0;
  return p ? static_cast<const char *>(p) : "";
}

// A REAL as a value, written in place: the text goes where it starts when
// shorter than 10 bytes, as most are, and moves up a byte when it is not.
// Needs kRealTextSize + 3 bytes.
char *writeRealValue(char *out, double value) {
  char *text = out + 2;
  const std::size_t size = realText(value, text);
  if (size >= 10) std::memmove(out + 3, text, size);
  return writeLength(out, size) + size;
}

}  // namespace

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
        char *end = writeInteger(text, sqlite3_value_int64(v));
        value = ValueView{text, static_cast<std::size_t>(end - text), false};
        break;
      }
      case SQLITE_FLOAT: {
        shape.sawReal = true;
        char *text = numberTexts_[c].data();
        value = ValueView{text, realText(sqlite3_value_double(v), text), false};
        break;
      }
      default: {  // text or blob
        std::size_t size = 0;
        const char *bytes = bytesOf(v, type, size);
        sawText(shape, size);
        value = ValueView{bytes, size, false};
      }
    }
  }
  return values_;
}

char *RowReader::encode(sqlite3_stmt *stmt, char *out, const char *limit) {
  const int columns = static_cast<int>(shapes_.size());
  ValueShape *shape = shapes_.data();
  for (int c = 0; c < columns; ++c, ++shape) {
    const auto room = static_cast<std::size_t>(limit - out);
    if (room < kValueRoom) return nullptr;
    sqlite3_value *v = sqlite3_column_value(stmt, c);  // as in read()
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER) {
      shape->sawInteger = true;
      out = writeIntegerValue(out, sqlite3_value_int64(v));
    } else if (type == SQLITE_FLOAT) {
      shape->sawReal = true;
      out = writeRealValue(out, sqlite3_value_double(v));
    } else if (type == SQLITE_NULL) {
      out = writeNull(out);
    } else {
      std::size_t size = 0;
      const char *bytes = bytesOf(v, type, size);
      sawText(*shape, size);
      if (room - kValueRoom < size) return nullptr;
      out = writeValue(out, bytes, size);
    }
  }
  return out;
}

}  // namespace msqlsrv
