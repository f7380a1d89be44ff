#include "statement_cache.h"

#include <sqlite3.h>

#include <utility>

namespace msqlsrv {

sqlite3_stmt *StatementCache::take(std::string_view sql) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->sql == sql) {
      sqlite3_stmt *stmt = entry->stmt;
      entries_.erase(entry);
      return stmt;
    }
  }
  return nullptr;
}

void StatementCache::keep(std::string sql, sqlite3_stmt *stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (capacity_ == 0) {
    sqlite3_finalize(stmt);
    return;
  }
  if (entries_.size() >= capacity_) {
    sqlite3_finalize(entries_.back().stmt);
    entries_.pop_back();
  }
  entries_.push_front(Entry{std::move(sql), stmt});
}

void StatementCache::clear() {
  for (Entry &entry : entries_) sqlite3_finalize(entry.stmt);
  entries_.clear();
}

}  // namespace msqlsrv
