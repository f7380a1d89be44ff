// Storage of one result set: its rows, value arrays, value texts and field
// entries live in a few large blocks that are freed together, instead of
// one heap block per value. Records are placed from the front of a block
// (aligned), texts from its back.
#pragma once

#include <cstddef>

namespace msql {

class ResultArena {
 public:
  ResultArena() = default;
  ResultArena(const ResultArena &) = delete;
  ResultArena &operator=(const ResultArena &) = delete;
  ResultArena(ResultArena &&other) noexcept;
  ResultArena &operator=(ResultArena &&other) noexcept;
  ~ResultArena() { clear(); }

  // A zeroed record of `recordBytes` and `textBytes` of text from the same
  // block. False, with nothing taken, when memory runs out.
  bool allocate(size_t recordBytes, size_t textBytes, void **record, char **text);

  // Frees every block.
  void clear();
  bool empty() const { return current_ == nullptr; }

 private:
  struct Block;
  Block *current_ = nullptr;
  size_t nextSize_ = 0;
};

}  // namespace msql
