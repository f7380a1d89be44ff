/*
 * Keeps prepared statements most recently used first: a hit by query text or by translated SQL
 * rotates the entry to the front, and add evicts from the back, finalizing through ~KeptStatement.
 */
#include "statement_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace msqlsrv {

KeptStatement::~KeptStatement() { sqlite3_finalize(stmt); }

KeptStatement *StatementCache::makeFirst(std::size_t index) {
  auto it = entries_.begin() + static_cast<std::ptrdiff_t>(index);
  // Only the first index + 1 entries move: A, B, C, D with index 2 becomes C, A, B, D.
  std::rotate(entries_.begin(), it, it + 1);
  return entries_.front().get();
}

KeptStatement *StatementCache::find(std::string_view query) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->query == query) return makeFirst(i);
  }
  return nullptr;
}

KeptStatement *StatementCache::findTranslated(std::string_view sql) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->translation.sql == sql) return makeFirst(i);
  }
  return nullptr;
}

KeptStatement *StatementCache::add(std::unique_ptr<KeptStatement> statement) {
  // Each entry popped here is finalized as its unique_ptr is destroyed.
  while (!entries_.empty() && entries_.size() >= std::max<std::size_t>(capacity_, 1))
    entries_.pop_back();
  entries_.insert(entries_.begin(), std::move(statement));
  return entries_.front().get();
}

void StatementCache::reset(KeptStatement &statement) {
  sqlite3_reset(statement.stmt);
  sqlite3_clear_bindings(statement.stmt);
}

}  // namespace msqlsrv
