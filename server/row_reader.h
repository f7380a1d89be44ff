// The current row of a stepped statement, read the cheapest way SQLite
// allows: one value handle per column, texts and blobs as the bytes SQLite
// holds. A row is taken either as views of its values or written straight
// into a row packet's payload.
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
  // The most room encode() asks for besides the bytes of a text or blob.
  static constexpr std::size_t kValueRoom = kRealTextSize + 3;

  // Ready for rows of `columns` values; keeps its buffers from one result to
  // the next, so a reader that lives with the connection allocates only when
  // a result is wider than any before.
  void start(int columns);

  // The values of the row `stmt` stands on, valid until the next step.
  const std::vector<ValueView> &read(sqlite3_stmt *stmt);

  // The payload of the row's packet, each value as appendValue or appendNull
  // writes it, written at `out` with no copy in between; returns its end. Null
  // when it does not fit before `limit`, which happens only for a payload
  // above (limit - out) - kValueRoom bytes.
  char *encode(sqlite3_stmt *stmt, char *out, const char *limit);

  // What the column's values looked like so far, for a column without a
  // declared type.
  const ValueShape &shape(int column) const { return shapes_[static_cast<std::size_t>(column)]; }

 private:
  std::vector<ValueView> values_;
  std::vector<ValueShape> shapes_;
  std::vector<std::array<char, kRealTextSize>> numberTexts_;
};

// The row a statement stands on, as a result sink gets it: it takes the
// values the way it needs them.
class ResultRow {
 public:
  ResultRow(RowReader &reader, sqlite3_stmt *stmt) : reader_(reader), stmt_(stmt) {}
  const std::vector<ValueView> &values() const { return reader_.read(stmt_); }
  char *encode(char *out, const char *limit) const { return reader_.encode(stmt_, out, limit); }

 private:
  RowReader &reader_;
  sqlite3_stmt *stmt_;
};

}  // namespace msqlsrv
