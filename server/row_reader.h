// The current row of a stepped statement as views of its values, read the
// cheapest way SQLite allows: one value handle per column, texts and blobs
// as the bytes SQLite holds, numbers written into small buffers of our own.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "column_type.h"
#include "real_text.h"
#include "reply.h"

struct sqlite3_stmt;

namespace msqlsrv {

class RowReader {
 public:
  // Ready for rows of `columns` values; keeps its buffers from one result to
  // the next, so a reader that lives with the connection allocates only when
  // a result is wider than any before.
  void start(int columns);

  // The values of the row `stmt` stands on, valid until the next step.
  const std::vector<ValueView> &read(sqlite3_stmt *stmt);

  // What the column's values looked like so far, for a column without a
  // declared type.
  const ValueShape &shape(int column) const { return shapes_[static_cast<std::size_t>(column)]; }

 private:
  std::vector<ValueView> values_;
  std::vector<ValueShape> shapes_;
  std::vector<std::array<char, kRealTextSize>> numberTexts_;
};

}  // namespace msqlsrv
