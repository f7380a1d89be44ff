// Statements of one database connection, kept by the client's query text
// with everything a second run can skip: the translation, SQLite's parser
// and planner, the description of the result columns and the buffers its
// rows are read into. A text seen for the first time still finds the
// statement by its translation when only its literals are new (strings and
// most integers are parameters). A kept statement is reset: it holds no
// lock and no read transaction; every run binds, steps and sends afresh.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reply.h"
#include "row_reader.h"
#include "sql_translate.h"

struct sqlite3_stmt;

namespace msqlsrv {

struct KeptStatement {
  KeptStatement() = default;
  KeptStatement(const KeptStatement &) = delete;
  KeptStatement &operator=(const KeptStatement &) = delete;
  ~KeptStatement();

  std::string query;  // the client's text, as it came
  Translation translation;
  sqlite3_stmt *stmt = nullptr;  // owned

  // The result columns as described after an earlier run, for the level
  // given; good until SQLite prepares the statement again for a changed
  // schema (its count of re-preparations moves on).
  bool described = false;
  int describedLevel = 0;
  int describedAtReprepare = 0;
  std::vector<ColumnDescription> descriptions;
  std::vector<bool> typedByValues;  // columns whose type comes from their values

  RowReader reader;
};

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}
  StatementCache(const StatementCache &) = delete;
  StatementCache &operator=(const StatementCache &) = delete;

  // The statement kept for this query text, now the most recently used;
  // null when none is. Allocates nothing.
  KeptStatement *find(std::string_view query);
  // The statement kept for another text that translated to the same SQLite
  // statement (the same query with other literals); null when none is.
  KeptStatement *findTranslated(std::string_view sql);
  // Keeps a new statement as the most recently used; the one used longest
  // ago is finalized when the cache is full. The statement running now is
  // always kept, even with a capacity of 0, until the next is added.
  KeptStatement *add(std::unique_ptr<KeptStatement> statement);
  // Resets the statement after a run, ready for the next.
  static void reset(KeptStatement &statement);
  // Finalizes every kept statement (before the connection closes).
  void clear() { entries_.clear(); }

 private:
  KeptStatement *makeFirst(std::size_t index);
  std::vector<std::unique_ptr<KeptStatement>> entries_;  // most recently used first
  std::size_t capacity_;
};

}  // namespace msqlsrv
