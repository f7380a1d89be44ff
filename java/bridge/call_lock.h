// Keeps the calls on one object's handles apart. A Java program may share one
// KELPOJAV object (or copies of its keys) among threads, and neither driver
// manager keeps two calls on one handle apart, so every worker holds the
// locks of the handle families its object's keys name for the whole call:
// calls on one environment's handles take turns, other objects run side by
// side. Both front ends reach ODBC only through the workers, so both get it.
#ifndef KELPO_JAVA_BRIDGE_CALL_LOCK_H
#define KELPO_JAVA_BRIDGE_CALL_LOCK_H

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "handle_table.h"
#include "java_call.h"

namespace kelpo {
namespace javabridge {

class CallLock {
 public:
  // Locks the families of the keys in henv, hdbc and hstmt, always in one
  // order, so two calls that name the same families cannot wait on each
  // other.
  explicit CallLock(JavaCall &call);
  ~CallLock();
  CallLock(const CallLock &) = delete;
  CallLock &operator=(const CallLock &) = delete;

  // The lock of the worker running on this thread; null outside a worker.
  static CallLock *current();

  // Whether this call holds family. A handle is used only under its family's
  // lock: a key that Java changed during the call names no handle for it.
  bool holds(const HandleFamily *family) const;

  // The handles the call looked up: the most specific is the one a failure
  // concerns (a statement call's handle, a connection's, an environment's).
  void noteLookup(HandleKind kind);
  // Records that the call failed on the most specific handle it looked up.
  void noteFailure();
  // The kind of handle the object's last failed call used, if any.
  std::optional<HandleKind> lastFailure() const;

 private:
  std::array<std::shared_ptr<HandleFamily>, 3> families_;  // sorted, no repeats
  size_t count_ = 0;
  std::optional<HandleKind> mostSpecific_;
  CallLock *previous_;
};

}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_CALL_LOCK_H
