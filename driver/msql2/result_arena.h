// Storage of one result set: its rows, value arrays, value texts and field
// entries live in a few large blocks that are freed together, instead of
// one heap block per value. Records are placed from the front of a block
// (aligned), texts from its back.
#pragma once

#include <cstddef>
#include <cstring>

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
  bool allocate(size_t recordBytes, size_t textBytes, void **record, char **text) {
    recordBytes = alignedUp(recordBytes);
    if (current_ == nullptr ||
        static_cast<size_t>(current_->back - current_->front) < recordBytes + textBytes) {
      if (!addBlock(recordBytes + textBytes)) return false;
    }
    *record = current_->front;
    std::memset(current_->front, 0, recordBytes);
    current_->front += recordBytes;
    current_->back -= textBytes;
    if (text != nullptr) *text = current_->back;
    return true;
  }

  // Frees every block.
  void clear();
  bool empty() const { return current_ == nullptr; }

 private:
  struct Block {
    Block *previous;
    char *front;  // next free byte for records
    char *back;   // end of the free bytes; texts grow down from here
    size_t size;  // of the whole block
  };
  static constexpr size_t kAlignment = alignof(void *);  // enough for every result record
  static size_t alignedUp(size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }
  // Starts a block with room for at least `bytes`.
  bool addBlock(size_t bytes);

  Block *current_ = nullptr;
  size_t nextSize_ = 0;
};

}  // namespace msql
