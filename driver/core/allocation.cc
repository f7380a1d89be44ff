/*
 * A shared atomic counts down, so the nth allocateZeroed after failAllocationForTest(n) returns
 * null once; at kNeverFail every call goes to calloc.
 */
#include "allocation.h"

#include <atomic>
#include <cstdlib>

namespace kelpo::driver {

namespace {

std::atomic<int> allocationsUntilFailure{kNeverFail};

bool failsForTest() {
  int left = allocationsUntilFailure.load();
  while (left > kNeverFail) {
    // Only the call that moves 1 to 0 fails.
    if (allocationsUntilFailure.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

}  // namespace

void *allocateZeroed(std::size_t size) {
  if (failsForTest()) return nullptr;
  return std::calloc(1, size);
}

void failAllocationForTest(int n) { allocationsUntilFailure = n; }

}  // namespace kelpo::driver
