/*
 * Keeps the process-wide map from small positive int keys to ODBC handles; every method except
 * instance and the private key search locks the one table mutex. add gives a new entry its parent
 * entry's family, or a fresh one, so an environment and the connections and statements made under
 * live parents share one HandleFamily. Lookups and removals check the kind as well as the key, or
 * go by parent. A statement's parameter row counter and the option text copies live inside the
 * entry, whose node keeps its address while the entry lives.
 */
#include "handle_table.h"

#include <limits>
#include <iterator>
#include <new>
#include <utility>

namespace kelpo {
namespace javabridge {

HandleTable &HandleTable::instance() {
  // Never destroyed: Java threads may still call in while the process ends.
  static HandleTable *table = new HandleTable;
  return *table;
}

// Keys count up, so a freed key stays unused for about two billion
// allocations; after the largest the count starts again at 1, passing over
// keys still live.
int32_t HandleTable::nextKeyLocked() {
  // At most size+1 candidates are tried. n live keys cannot fill n+1 consecutive candidates, so 0
  // comes back only when every key is taken.
  for (size_t tries = 0; tries <= entries_.size(); ++tries) {
    // Wraps from INT32_MAX to 1, so keys are never 0 or negative.
    lastKey_ = lastKey_ == std::numeric_limits<int32_t>::max() ? 1 : lastKey_ + 1;
    if (entries_.count(lastKey_) == 0) return lastKey_;
  }
  return 0;
}

int32_t HandleTable::add(HandleKind kind, SQLHANDLE handle, int32_t parentKey) {
  if (handle == nullptr) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // Once as many entries exist as there are positive keys, no key is sought.
  if (entries_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  int32_t key = nextKeyLocked();
  if (key == 0) return 0;
  try {
    // A parentKey of 0, or one no longer in the table, gives the new entry a new family.
    auto parent = parentKey == 0 ? entries_.end() : entries_.find(parentKey);
    auto family =
        parent != entries_.end() ? parent->second.family : std::make_shared<HandleFamily>();
    Entry entry;
    entry.kind = kind;
    entry.handle = handle;
    entry.parent = parentKey;
    entry.family = std::move(family);
    entries_.emplace(key, std::move(entry));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return key;
}

SQLHANDLE HandleTable::find(int32_t key, HandleKind kind,
                            std::shared_ptr<HandleFamily> *family) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto entry = entries_.find(key);
  if (entry == entries_.end() || entry->second.kind != kind) return nullptr;
  if (family != nullptr) *family = entry->second.family;
  return entry->second.handle;
}

std::shared_ptr<HandleFamily> HandleTable::family(int32_t key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto entry = entries_.find(key);
  return entry == entries_.end() ? nullptr : entry->second.family;
}

void HandleTable::remove(int32_t key, HandleKind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto entry = entries_.find(key);
  if (entry == entries_.end() || entry->second.kind != kind) return;
  entries_.erase(entry);
}

void HandleTable::removeChildren(int32_t key) {
  if (key == 0) return;  // environments are made under 0
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    // erase returns the next element, so the walk skips none. Only direct children go, not their
    // own children.
    entry = entry->second.parent == key ? entries_.erase(entry) : std::next(entry);
  }
}

SQLULEN *HandleTable::resetParamRow(int32_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto entry = entries_.find(key);
  if (entry == entries_.end() || entry->second.kind != HandleKind::stmt) return nullptr;
  entry->second.paramRowInUse = true;
  entry->second.paramRow = 0;
  return &entry->second.paramRow;
}

bool HandleTable::paramRow(int32_t key, SQLULEN *value) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto entry = entries_.find(key);
  if (entry == entries_.end() || entry->second.kind != HandleKind::stmt ||
      !entry->second.paramRowInUse) {
    return false;
  }
  *value = entry->second.paramRow;
  return true;
}

const char *HandleTable::keepOptionText(int32_t key, HandleKind kind, SQLUSMALLINT option,
                                        const char *text) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto entry = entries_.find(key);
  if (entry == entries_.end() || entry->second.kind != kind) return nullptr;
  try {
    // operator[] makes the option's slot on first use; a later text for the same option replaces
    // that copy.
    std::string &copy = entry->second.optionTexts[option];
    copy = text;
    return copy.c_str();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace javabridge
}  // namespace kelpo
