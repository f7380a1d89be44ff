#include "row_reader.h"

#include <sqlite3.h>

#include <algorithm>

namespace msqlsrv {

namespace {

// The decimal text of `value`, written backwards so that ends at `end`;
// returns where it starts. Two digits a step: it runs for every integer of
// every row.
char *integerText(sqlite3_int64 value, char *end) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The magnitude as unsigned: the lowest value has no positive twin.
  auto magnitude =
      value < 0 ? 0 - static_cast<sqlite3_uint64>(value) : static_cast<sqlite3_uint64>(value);
  char *at = end;
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--at = kPairs[pair + 1];
    *--at = kPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    *--at = kPairs[pair + 1];
    *--at = kPairs[pair];
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--at = '-';
  return at;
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
        char *end = numberTexts_[c].data() + kRealTextSize;
        const char *text = integerText(sqlite3_value_int64(v), end);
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
