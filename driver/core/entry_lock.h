// One lock for the whole driver library, taken at every exported entry
// point. The client library keeps one packet buffer, one error text and one
// pending result per process, and the trace and the handle lists are shared
// too: with the lock, a driver manager may let any number of threads in.
//
// Recursive, so that an entry point reached from inside another (the setup
// dialog's template lookup, a test calling entry points from a callback)
// does not wait for itself.
#pragma once

namespace kelpo::driver {

// Holds the driver's lock for its lifetime: `const EntryGuard entryGuard;`
// as the first line of an exported function.
class EntryGuard {
 public:
  EntryGuard();
  ~EntryGuard();
  EntryGuard(const EntryGuard &) = delete;
  EntryGuard &operator=(const EntryGuard &) = delete;
};

}  // namespace kelpo::driver
