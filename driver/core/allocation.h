// Heap memory for the driver's handle records and statement templates,
// zeroed, with a way for tests to make an allocation fail.
#pragma once

#include <cstddef>

namespace kelpo::driver {

// calloc(1, size), or nullptr when out of memory (or when a test says so).
void *allocateZeroed(std::size_t size);

// The `n`th allocateZeroed from now (1: the next) fails; kNeverFail: none.
// Inside the library only: the export map leaves it out.
constexpr int kNeverFail = 0;
void failAllocationForTest(int n);

}  // namespace kelpo::driver
