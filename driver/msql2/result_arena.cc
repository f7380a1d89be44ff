/*
 * Grows a result's arena as a chain of blocks, newest first, each linked to the one before;
 * allocate carves from the newest block and addBlock starts a larger one when it runs short.
 * Moving hands the whole chain over and leaves the source empty, and clear walks the chain back,
 * freeing every block.
 */
#include "result_arena.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "msql_internal.h"

namespace msql {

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

bool ResultArena::addBlock(size_t bytes) {
  size_t header = alignedUp(sizeof(Block));
  size_t size = nextSize_ < kFirstResultBlockSize ? kFirstResultBlockSize : nextSize_;
  // A request larger than the planned block gets a block of exactly header plus request; otherwise
  // the size is the larger of kFirstResultBlockSize and the size planned after the previous block.
  if (size - header < bytes) size = header + bytes;
  auto *block = static_cast<Block *>(allocBlock(size));
  if (block == nullptr) return false;
  block->previous = current_;
  block->front = reinterpret_cast<char *>(block) + header;
  block->back = reinterpret_cast<char *>(block) + size;
  block->size = size;
  current_ = block;
  // Growth follows the block actually made, so an oversized block also sets the next size.
  nextSize_ = nextResultBlockSize(size);
  return true;
}

void ResultArena::clear() {
  while (current_ != nullptr) {
    Block *previous = current_->previous;
    // The block's own recorded size is passed, so freeBlock takes the same path allocBlock used.
    freeBlock(current_, current_->size);
    current_ = previous;
  }
  nextSize_ = 0;
}

}  // namespace msql
