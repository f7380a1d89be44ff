#include "result_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "msql_internal.h"

namespace msql {

namespace {

// Small results stay small; a large one soon uses blocks big enough that
// the per-block cost vanishes.
constexpr size_t kFirstBlockSize = 4 * 1024;
constexpr size_t kLargestBlockSize = 1024 * 1024;
constexpr size_t kAlignment = alignof(void *);  // enough for every result record

size_t alignedUp(size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }

}  // namespace

struct ResultArena::Block {
  Block *previous;
  char *front;  // next free byte for records
  char *back;   // end of the free bytes; texts grow down from here
};

ResultArena::ResultArena(ResultArena &&other) noexcept
    : current_(std::exchange(other.current_, nullptr)),
      nextSize_(std::exchange(other.nextSize_, 0)) {}

ResultArena &ResultArena::operator=(ResultArena &&other) noexcept {
  if (this != &other) {
    clear();
    current_ = std::exchange(other.current_, nullptr);
    nextSize_ = std::exchange(other.nextSize_, 0);
  }
  return *this;
}

bool ResultArena::allocate(size_t recordBytes, size_t textBytes, void **record, char **text) {
  recordBytes = alignedUp(recordBytes);
  Block *block = current_;
  if (block == nullptr ||
      static_cast<size_t>(block->back - block->front) < recordBytes + textBytes) {
    size_t header = alignedUp(sizeof(Block));
    size_t size = nextSize_ < kFirstBlockSize ? kFirstBlockSize : nextSize_;
    if (size - header < recordBytes + textBytes) size = header + recordBytes + textBytes;
    block = static_cast<Block *>(allocBlock(size));
    if (block == nullptr) return false;
    block->previous = current_;
    block->front = reinterpret_cast<char *>(block) + header;
    block->back = reinterpret_cast<char *>(block) + size;
    current_ = block;
    nextSize_ = size * 2 > kLargestBlockSize ? kLargestBlockSize : size * 2;
  }
  *record = block->front;
  std::memset(block->front, 0, recordBytes);
  block->front += recordBytes;
  block->back -= textBytes;
  if (text != nullptr) *text = block->back;
  return true;
}

void ResultArena::clear() {
  while (current_ != nullptr) {
    Block *previous = current_->previous;
    std::free(current_);
    current_ = previous;
  }
  nextSize_ = 0;
}

}  // namespace msql
