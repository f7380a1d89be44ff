/*
 * Serialises the calls made on one Java object's handles by locking the handle families that its
 * henv, hdbc and hstmt keys name, and records which kind of handle a failed call concerns. The
 * constructor looks up each key's family, skips null and repeated ones, sorts the rest by address
 * and locks them in that order; the destructor unlocks them in reverse order. A thread-local
 * pointer, chained through previous_, lets current() find the innermost lock on the thread. A
 * failure kind is written into every held family and read back from the first held family that has
 * one.
 */
#include "call_lock.h"

#include <algorithm>
#include <functional>

namespace kelpo {
namespace javabridge {

namespace {

thread_local CallLock *currentLock = nullptr;

// stmt is more specific than dbc, dbc than env.
bool moreSpecific(HandleKind a, HandleKind b) { return static_cast<int>(a) > static_cast<int>(b); }

}  // namespace

CallLock::CallLock(JavaCall &call) : previous_(currentLock) {
  for (Field field : {Field::henv, Field::hdbc, Field::hstmt}) {
    std::shared_ptr<HandleFamily> family = HandleTable::instance().family(call.intField(field));
    if (family == nullptr) continue;
    auto end = families_.begin() + static_cast<std::ptrdiff_t>(count_);
    // Two fields can name one family, and it is kept once so that it is locked once.
    if (std::find(families_.begin(), end, family) == end) families_[count_++] = std::move(family);
  }
  auto end = families_.begin() + static_cast<std::ptrdiff_t>(count_);
  std::sort(families_.begin(), end, [](const auto &a, const auto &b) {
    return std::less<HandleFamily *>()(a.get(), b.get());
  });
  for (size_t i = 0; i < count_; ++i) families_[i]->mutex.lock();
  currentLock = this;
}

CallLock::~CallLock() {
  currentLock = previous_;
  for (size_t i = count_; i > 0; --i) families_[i - 1]->mutex.unlock();
}

CallLock *CallLock::current() { return currentLock; }

bool CallLock::holds(const HandleFamily *family) const {
  for (size_t i = 0; i < count_; ++i) {
    if (families_[i].get() == family) return true;
  }
  return false;
}

void CallLock::noteLookup(HandleKind kind) {
  if (!mostSpecific_ || moreSpecific(kind, *mostSpecific_)) mostSpecific_ = kind;
}

void CallLock::noteFailure() {
  for (size_t i = 0; i < count_; ++i) families_[i]->lastFailure = mostSpecific_;
}

std::optional<HandleKind> CallLock::lastFailure() const {
  for (size_t i = 0; i < count_; ++i) {
    if (families_[i]->lastFailure) return families_[i]->lastFailure;
  }
  return std::nullopt;
}

}  // namespace javabridge
}  // namespace kelpo
