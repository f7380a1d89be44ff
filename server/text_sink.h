// For tests: a statement's answer as one line of text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "row_reader.h"
#include "session.h"

namespace msqlsrv::testing {

// What a statement answered, in one line: "error: ...", "done N", or the
// column count and the rows.
class TextSink : public ResultSink {
 public:
  std::string out;
  void error(std::string_view message) override { out = "error: " + std::string(message); }
  void done(long long count) override { out = "done " + std::to_string(count); }
  void begin(int columns) override { out = std::to_string(columns) + " columns:"; }
  bool row(const ResultRow &row) override {
    for (const ValueView &value : row.values())
      out += " " + (value.null ? std::string("NULL") : std::string(value.data, value.size));
    out += ";";
    return true;
  }
  void end(const std::vector<ColumnDescription> &columns) override {
    if (!describe) return;
    for (const ColumnDescription &c : columns) {
      out += " [" + c.table + "." + c.name + " " + std::to_string(c.type) + " " +
             std::to_string(c.length) + (c.notNull ? " not null" : "") +
             (c.unique ? " unique" : "") + "]";
    }
  }
  bool describe = false;  // end() adds the column descriptions
};

// What `query` answers when run on `db` at level 2; with `describe`, the
// column descriptions follow the rows.
inline std::string answerOf(Database &db, std::string_view query, bool describe = false) {
  TextSink sink;
  sink.describe = describe;
  db.run(query, 2, sink);
  return sink.out;
}

}  // namespace msqlsrv::testing
