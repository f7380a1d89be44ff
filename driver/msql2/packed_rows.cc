/*
 * Keeps a result's rows packed end to end in a chain of blocks from allocBlock, instead of as one
 * record per row. A row is a 16-bit header holding its text byte count and a null flag. Next comes
 * a null bitmap when flagged, then for each non-null value a length byte (or kLongLength and a
 * 16-bit length), its bytes and a NUL. append stores decoded values and appendPlain copies a
 * packet payload. Both record every kSeekStep-th row in a seek index, and rowAt starts from it and
 * walks with skip.
 */
#include "packed_rows.h"

#include <utility>

#include "msql_internal.h"
#include "value_copy.h"

namespace msql {

namespace {

constexpr size_t kFirstSeekCapacity = 16;

}  // namespace

// Frees this object's storage first, then takes the other's and leaves it empty.
PackedRows &PackedRows::operator=(PackedRows &&other) noexcept {
  if (this != &other) {
    clear();
    first_ = std::exchange(other.first_, nullptr);
    last_ = std::exchange(other.last_, nullptr);
    at_ = std::exchange(other.at_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    nextBlockSize_ = std::exchange(other.nextBlockSize_, 0);
    seekIndex_ = std::exchange(other.seekIndex_, nullptr);
    seekCapacity_ = std::exchange(other.seekCapacity_, 0);
    values_ = std::exchange(other.values_, nullptr);
    lengths_ = std::exchange(other.lengths_, nullptr);
    count_ = std::exchange(other.count_, 0);
    width_ = std::exchange(other.width_, 0);
    bitmapBytes_ = std::exchange(other.bitmapBytes_, 0);
  }
  return *this;
}

// Either the current block has room, or a new one opens; on failure nothing changes. Sizes go 4
// KiB, 8 KiB, and so on up to 2 MiB, but a block is never smaller than its Block header, the row
// and the end room.
bool PackedRows::reserve(size_t bytes) {
  if (at_ != nullptr && static_cast<size_t>(end_ - at_) >= bytes) return true;
  size_t size = nextBlockSize_ < kFirstResultBlockSize ? kFirstResultBlockSize : nextBlockSize_;
  size_t needed = sizeof(Block) + bytes + kBlockEndBytes;
  if (size < needed) size = needed;
  auto *block = static_cast<Block *>(allocBlock(size));
  if (block == nullptr) return false;
  block->next = nullptr;
  block->size = size;
  char *data = reinterpret_cast<char *>(block + 1);
  if (last_ == nullptr) {
    first_ = block;
  } else {
    // The old block's kBlockEndBytes of end room take the link: a kBlockEnd header where the next
    // row would have begun, then the new data's address.
    last_->next = block;
    // The rows go on in the new block.
    std::memcpy(at_, &kBlockEnd, kHeaderBytes);
    std::memcpy(at_ + kHeaderBytes, &data, sizeof data);
  }
  last_ = block;
  at_ = data;
  end_ = reinterpret_cast<char *>(block) + size - kBlockEndBytes;
  nextBlockSize_ = nextResultBlockSize(size);
  return true;
}

bool PackedRows::growSeekIndex() {
  size_t capacity = seekCapacity_ == 0 ? kFirstSeekCapacity : seekCapacity_ * 2;
  auto *grown = static_cast<const char **>(allocBlock(capacity * sizeof(const char *)));
  if (grown == nullptr) return false;
  if (seekIndex_ != nullptr) {
    std::memcpy(grown, seekIndex_, seekCapacity_ * sizeof(const char *));
    freeBlock(seekIndex_, seekCapacity_ * sizeof(const char *));
  }
  seekIndex_ = grown;
  seekCapacity_ = capacity;
  return true;
}

// The first row fixes the width and allocates one block for the value pointers with lengths_ right
// after them; rows of another width are refused. textBytes must cover each non-null value's bytes
// plus its NUL, since the loop writes those.
bool PackedRows::append(int width, const RowValue *values, size_t textBytes) {
  if (values_ == nullptr) {
    if (width <= 0) return false;
    width_ = width;
    values_ = static_cast<char **>(allocBlock(valuesBlockBytes()));
    if (values_ == nullptr) {
      width_ = 0;
      return false;
    }
    lengths_ = reinterpret_cast<uint32_t *>(values_ + width);
    bitmapBytes_ = (static_cast<size_t>(width) + 7) / 8;
  }
  if (width != width_) return false;
  size_t seekSlot = static_cast<size_t>(count_ / kSeekStep);
  // The seek slot is grown before any byte is written, so a failure leaves the stored rows
  // unchanged.
  if (count_ % kSeekStep == 0 && seekSlot >= seekCapacity_ && !growSeekIndex()) return false;
  bool hasNulls = false;
  size_t lengthBytes = 0;
  for (int i = 0; i < width; ++i) {
    if (values[i].null)
      hasNulls = true;
    else
      lengthBytes += values[i].size < kLongLength ? 1 : 1 + sizeof(uint16_t);
  }
  if (textBytes + lengthBytes > kLargestRowBytes) return false;
  size_t bitmapBytes = hasNulls ? bitmapBytes_ : 0;
  if (!reserve(kHeaderBytes + bitmapBytes + lengthBytes + textBytes)) return false;

  // Example: with width 3 and the values "ab", NULL and "", bitmap bit 1 is set and the text is 02
  // 'a' 'b' 00 00 00. The header is then 6 with kHasNulls.
  char *row = at_;
  auto *bitmap = reinterpret_cast<unsigned char *>(row + kHeaderBytes);
  char *text = row + kHeaderBytes + bitmapBytes;
  if (hasNulls) std::memset(bitmap, 0, bitmapBytes);
  for (int i = 0; i < width; ++i) {
    const RowValue &value = values[i];
    if (value.null) {
      bitmap[i >> 3] |= static_cast<unsigned char>(1u << (i & 7));
      continue;
    }
    size_t size = value.size;
    if (size < kLongLength) {
      *text++ = static_cast<char>(size);
    } else {
      *text++ = static_cast<char>(kLongLength);
      auto longSize = static_cast<uint16_t>(size);
      std::memcpy(text, &longSize, sizeof longSize);
      text += sizeof longSize;
    }
    std::memcpy(text, value.data, size);
    text[size] = '\0';
    text += size + 1;
  }
  auto header = static_cast<uint16_t>((text - (row + kHeaderBytes + bitmapBytes)) & kTextMask);
  if (hasNulls) header |= kHasNulls;
  std::memcpy(row, &header, sizeof header);
  at_ = text;
  if (count_ % kSeekStep == 0) seekIndex_[seekSlot] = row;
  ++count_;
  return true;
}

// Never calls reserve or grows the seek index. It refuses with false when append has stored no row
// yet, when the width differs, when a seek slot is missing, or when the payload does not fit the
// current block.
bool PackedRows::appendPlain(std::string_view payload, int width) {
  if (values_ == nullptr || width != width_) return false;
  if (count_ % kSeekStep == 0 && static_cast<size_t>(count_ / kSeekStep) >= seekCapacity_)
    return false;
  // No value takes more bytes here than in its packet (see kLargestRowBytes),
  // so room for the packet is room for the row.
  if (payload.size() > kLargestRowBytes || at_ == nullptr ||
      static_cast<size_t>(end_ - at_) < kHeaderBytes + payload.size())
    return false;
  constexpr int kLengthDigits = 5;  // of kMaxPayload
  static_assert(wire::kMaxPayload < 100000);
  const char *in = payload.data();
  const char *end = in + payload.size();
  char *row = at_;
  char *text = row + kHeaderBytes;
  // A failure may leave bytes written past at_, but at_ and count_ move only on success, so the
  // next row overwrites them.
  for (int i = 0; i < width; ++i) {
    // A digit, up to kLengthDigits - 1 more, then the colon.
    if (end - in < 2) return false;
    size_t size = static_cast<unsigned char>(*in - '0');
    if (size > 9) return false;
    const char *at = in + 1;
    // The colon must come within kLengthDigits bytes of the first digit, so "3:abc" gives size 3
    // and a length has at most five digits.
    const char *digitsEnd = end - at > kLengthDigits ? at + kLengthDigits : end;
    for (;; ++at) {
      if (at == digitsEnd) return false;
      if (*at == ':') break;
      size_t digit = static_cast<unsigned char>(*at - '0');
      if (digit > 9) return false;
      size = size * 10 + digit;
    }
    ++at;
    if (size > static_cast<size_t>(end - at)) return false;
    if (size < kLongLength) {
      *text++ = static_cast<char>(size);
    } else {
      *text++ = static_cast<char>(kLongLength);
      auto longSize = static_cast<uint16_t>(size);
      std::memcpy(text, &longSize, sizeof longSize);
      text += sizeof longSize;
    }
    wire::copyValueBytes(text, at, size);
    text[size] = '\0';
    text += size + 1;
    in = at + size;
  }
  auto header = static_cast<uint16_t>((text - (row + kHeaderBytes)) & kTextMask);
  std::memcpy(row, &header, sizeof header);
  at_ = text;
  if (count_ % kSeekStep == 0) seekIndex_[count_ / kSeekStep] = row;
  ++count_;
  return true;
}

// A row's span is the header, its text count, and the bitmap when flagged. A header of 0 without
// the flag counts as kLargestRowBytes of text.
const char *PackedRows::skip(const char *row) const {
  uint16_t header = headerOf(&row);
  size_t bytes = kHeaderBytes + (header & kTextMask);
  if (header & kHasNulls)
    bytes += bitmapBytes_;
  else if (header == 0)
    bytes += kLargestRowBytes;
  return row + bytes;
}

// Starts at the nearest indexed row and skips fewer than kSeekStep rows: index 2*kSeekStep+3 reads
// slot 2 and skips three.
const char *PackedRows::rowAt(int index) const {
  const char *row = seekIndex_[index / kSeekStep];
  for (int i = 0; i < index % kSeekStep; ++i) row = skip(row);
  return row;
}

void PackedRows::clear() {
  while (first_ != nullptr) {
    Block *next = first_->next;
    freeBlock(first_, first_->size);
    first_ = next;
  }
  freeBlock(seekIndex_, seekCapacity_ * sizeof(const char *));
  if (values_ != nullptr) freeBlock(values_, valuesBlockBytes());
  last_ = nullptr;
  at_ = end_ = nullptr;
  nextBlockSize_ = 0;
  seekIndex_ = nullptr;
  seekCapacity_ = 0;
  values_ = nullptr;
  lengths_ = nullptr;
  count_ = width_ = 0;
  bitmapBytes_ = 0;
}

}  // namespace msql
