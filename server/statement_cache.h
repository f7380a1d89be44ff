// Prepared statements of one database connection, kept by their SQL text so
// that a statement a client runs again skips SQLite's parser and planner.
// A kept statement is reset: it holds no lock and no read transaction.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace msqlsrv {

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache &) = delete;
  StatementCache &operator=(const StatementCache &) = delete;

  // The statement kept for `sql`, taken out of the cache; null when none is.
  sqlite3_stmt *take(std::string_view sql);
  // Resets `stmt` and keeps it for `sql`; the one used longest ago is
  // finalized when the cache is full.
  void keep(std::string sql, sqlite3_stmt *stmt);
  // Finalizes every kept statement (before the connection closes).
  void clear();

 private:
  struct Entry {
    std::string sql;
    sqlite3_stmt *stmt;
  };
  std::list<Entry> entries_;  // most recently kept first
  std::size_t capacity_;
};

}  // namespace msqlsrv
