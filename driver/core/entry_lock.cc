#include "entry_lock.h"

#include <mutex>

namespace kelpo::driver {

namespace {

// Made on first use: an entry point may run before this file's static
// initialisers would (a library loaded by another's constructor).
std::recursive_mutex &driverLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

EntryGuard::EntryGuard() { driverLock().lock(); }

EntryGuard::~EntryGuard() { driverLock().unlock(); }

}  // namespace kelpo::driver
