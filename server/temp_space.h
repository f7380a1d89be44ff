// Disk for the temporary files of statements: the sorts, intermediate
// results and statement journals SQLite moves out of memory. One pool for
// the whole server, and an account of it for each connection; a connection
// runs one statement at a time, so its account is its statement's use.
#pragma once

#include <atomic>
#include <cstdint>

namespace msqlsrv {

class TempSpace {
 public:
  // `total` bytes for all statements together, at most `perStatement` of
  // them for one.
  TempSpace(std::int64_t total, std::int64_t perStatement)
      : total_(total), perStatement_(perStatement) {}
  TempSpace(const TempSpace &) = delete;
  TempSpace &operator=(const TempSpace &) = delete;

  std::int64_t total() const { return total_; }
  std::int64_t perStatement() const { return perStatement_; }
  std::int64_t used() const { return used_.load(std::memory_order_relaxed); }

 private:
  friend class TempSpaceAccount;
  const std::int64_t total_;
  const std::int64_t perStatement_;
  std::atomic<std::int64_t> used_{0};
};

// Why the last request for space was refused.
enum class TempSpaceRefusal { None, StatementLimit, ServerLimit };

class TempSpaceAccount {
 public:
  explicit TempSpaceAccount(TempSpace &pool) : pool_(pool) {}
  ~TempSpaceAccount() { give(used_.load()); }
  TempSpaceAccount(const TempSpaceAccount &) = delete;
  TempSpaceAccount &operator=(const TempSpaceAccount &) = delete;

  // Takes `bytes` more; false, with the reason kept, when that would pass
  // the statement's or the server's limit.
  bool take(std::int64_t bytes);
  void give(std::int64_t bytes);

  const TempSpace &pool() const { return pool_; }
  TempSpaceRefusal refusal() const { return refusal_.load(std::memory_order_relaxed); }
  // Before each statement: what refused the last one is forgotten.
  void clearRefusal() { refusal_.store(TempSpaceRefusal::None, std::memory_order_relaxed); }

 private:
  TempSpace &pool_;
  // Atomic because SQLite may sort on helper threads; this server does not
  // let it, but the count stays right if it ever did.
  std::atomic<std::int64_t> used_{0};
  std::atomic<TempSpaceRefusal> refusal_{TempSpaceRefusal::None};
};

}  // namespace msqlsrv
