// The rows of a result read from a server, kept packed while no memory
// trace is wanted: a row record and a value array per row would cost as
// much again as the texts themselves. A row is
//
//   header (16 bits): the bytes of its texts, and kHasNulls when a null
//                     bitmap follows (one bit per value, set for NULL)
//   bitmap (optional)
//   values           each non-null value: its length, its bytes and a NUL,
//                    back to back. The length is one byte, or for a value
//                    of kLongLength bytes or more, kLongLength and 16 bits.
//
// Rows run on through a chain of blocks; where a block ends early, a
// header of kBlockEnd and the address of the next row stand in the way.
// The address of every kSeekStep-th row is kept for seeks. The lengths
// let storing and fetching skip from value to value without a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "msql_wire.h"
#include "row_decode.h"

namespace msql {

class PackedRows {
 public:
  PackedRows() = default;
  PackedRows(const PackedRows &) = delete;
  PackedRows &operator=(const PackedRows &) = delete;
  PackedRows(PackedRows &&other) noexcept { *this = static_cast<PackedRows &&>(other); }
  PackedRows &operator=(PackedRows &&other) noexcept;
  ~PackedRows() { clear(); }

  // Appends a row of `width` values (every row of a result has the width
  // of the first); `textBytes` as splitRow counts them. False, with nothing
  // added, when memory runs out.
  bool append(int width, const RowValue *values, size_t textBytes);
  // Appends the row of a packet straight from its bytes in the common case:
  // every value is digits, a colon and its bytes (no NULL, no blank or
  // sign), the row is not the first, and the current block has room for
  // the whole packet. False, with nothing added, in any other case; the
  // caller then takes the general way (splitRow, append), which also names
  // what is wrong with a bad packet. Allocates nothing.
  bool appendPlain(std::string_view payload, int width);

  int count() const { return count_; }
  int width() const { return width_; }
  // Room for one row's value pointers and byte counts, made with the first row.
  char **values() const { return values_; }
  uint32_t *lengths() const { return lengths_; }

  // The first row; only while count() > 0.
  const char *first() const { return first_ != nullptr ? dataOf(first_) : nullptr; }
  // The row with index `index`, 0 <= index < count().
  const char *rowAt(int index) const;
  // Points `values` (room for width()) at the values of `row`, writes their
  // byte counts (0 for NULL) to `lengths` (as much room), and returns where
  // the next row starts.
  const char *fill(const char *row, char **values, uint32_t *lengths) const {
    uint16_t header = headerOf(&row);
    const char *text = row + kHeaderBytes;
    if ((header & kHasNulls) == 0) return fillTexts(text, values, lengths, width_);
    const auto *bitmap = reinterpret_cast<const unsigned char *>(text);
    text += bitmapBytes_;
    for (int i = 0; i < width_; ++i) {
      if ((bitmap[i >> 3] >> (i & 7)) & 1) {
        values[i] = nullptr;
        lengths[i] = 0;
      } else {
        size_t size = lengthOf(&text);
        values[i] = const_cast<char *>(text);
        lengths[i] = static_cast<uint32_t>(size);
        text += size + 1;
      }
    }
    return text;
  }

  // Frees every block.
  void clear();

 private:
  struct Block {
    Block *next;
    size_t size;  // of the whole block
  };
  static constexpr size_t kHeaderBytes = sizeof(uint16_t);
  static constexpr uint16_t kHasNulls = 0x8000;
  static constexpr uint16_t kTextMask = 0x7fff;
  static constexpr uint16_t kBlockEnd = 0xffff;
  static constexpr unsigned char kLongLength = 0xff;
  static_assert(wire::kMaxPayload <= UINT16_MAX, "a long length takes 16 bits");
  // What the end of a block keeps free: a kBlockEnd header and an address.
  static constexpr size_t kBlockEndBytes = kHeaderBytes + sizeof(const char *);
  static constexpr int kSeekStep = 64;
  // A value of n bytes takes n and a length of as many digits as n has and
  // a colon in its packet; here n, its NUL and a length of one byte (n
  // below kLongLength, at least one digit) or three (n of three digits or
  // more): never more than in the packet. A row's values thus fit the
  // header beside kHasNulls, but for a row of kMaxPayload bytes of one-digit
  // values: the header keeps its bytes modulo 2^15, and 0 stands for 2^15,
  // since every value without NULL takes two bytes at least. A row with
  // kHasNulls holds a NULL, which takes bytes in the packet and none here,
  // so no real header is kBlockEnd.
  static_assert(wire::kMaxPayload <= kTextMask + 1u);
  static constexpr size_t kLargestRowBytes = kTextMask + 1u;

  static const char *dataOf(const Block *block) {
    return reinterpret_cast<const char *>(block + 1);
  }
  // The header of `*row`, first stepping over a block end.
  static uint16_t headerOf(const char **row) {
    uint16_t header;
    std::memcpy(&header, *row, sizeof header);
    if (header == kBlockEnd) {
      std::memcpy(row, *row + kHeaderBytes, sizeof *row);
      std::memcpy(&header, *row, sizeof header);
    }
    return header;
  }
  // The length before a value's bytes; steps `*text` over it.
  static size_t lengthOf(const char **text) {
    auto first = static_cast<unsigned char>(**text);
    ++*text;
    if (first != kLongLength) return first;
    uint16_t size;
    std::memcpy(&size, *text, sizeof size);
    *text += sizeof size;
    return size;
  }
  static const char *fillTexts(const char *text, char **values, uint32_t *lengths, int width) {
    for (int i = 0; i < width; ++i) {
      size_t size = lengthOf(&text);
      values[i] = const_cast<char *>(text);
      lengths[i] = static_cast<uint32_t>(size);
      text += size + 1;
    }
    return text;
  }
  const char *skip(const char *row) const;
  // Makes room for `bytes` at the write position; false when memory runs out.
  bool reserve(size_t bytes);
  bool growSeekIndex();
  size_t valuesBlockBytes() const {
    return static_cast<size_t>(width_) * (sizeof(char *) + sizeof(uint32_t));
  }

  Block *first_ = nullptr;
  Block *last_ = nullptr;
  char *at_ = nullptr;   // write position in last_
  char *end_ = nullptr;  // where the rows of last_ must stop
  size_t nextBlockSize_ = 0;
  const char **seekIndex_ = nullptr;  // rows 0, kSeekStep, 2 * kSeekStep...
  size_t seekCapacity_ = 0;
  // One block: the value pointers, then the byte counts.
  char **values_ = nullptr;
  uint32_t *lengths_ = nullptr;
  int count_ = 0;
  int width_ = 0;
  size_t bitmapBytes_ = 0;
};

}  // namespace msql
