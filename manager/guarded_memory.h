// Memory handed to a driver library in the child, with an inaccessible page
// right behind it: a library that writes past what it was given stops there
// (SIGSEGV) instead of changing something else unnoticed.
#pragma once

#include <cstddef>

namespace kelpo::manager {

class GuardedMemory {
 public:
  // `size` zero-filled bytes ending where the guard page begins, the start
  // aligned to `alignment` (a power of two dividing `size` for the end to
  // meet the guard); data() is null when no memory could be had.
  explicit GuardedMemory(std::size_t size, std::size_t alignment = 16);
  ~GuardedMemory();
  GuardedMemory(const GuardedMemory &) = delete;
  GuardedMemory &operator=(const GuardedMemory &) = delete;

  char *data() const { return data_; }

 private:
  void *mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  char *data_ = nullptr;
};

}  // namespace kelpo::manager
