// The rows of a result read from a server, kept packed while no memory
// trace is wanted: a row record and a value array per row would cost as
// much again as the texts themselves. A row is
//
//   header (16 bits): the bytes of its texts, and kHasNulls when a null
//                     bitmap follows (one bit per value, set for NULL)
//   bitmap (optional)
//   texts            each non-null value with its NUL, back to back
//
// Rows run on through a chain of blocks; where a block ends early, a
// header of kBlockEnd and the address of the next row stand in the way.
// The address of every kSeekStep-th row is kept for seeks.
//
// A value's bytes up to its first NUL are kept: as a NUL-terminated text,
// that is all a reader of the value could ever see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

  int count() const { return count_; }
  int width() const { return width_; }
  // Room for one row's value pointers, made with the first row.
  char **values() const { return values_; }

  // The first row; only while count() > 0.
  const char *first() const { return first_ != nullptr ? dataOf(first_) : nullptr; }
  // The row with index `index`, 0 <= index < count().
  const char *rowAt(int index) const;
  // Points `values` (room for width()) at the values of `row` and returns
  // where the next row starts.
  const char *fill(const char *row, char **values) const {
    uint16_t header = headerOf(&row);
    const char *text = row + kHeaderBytes;
    const char *end = text + (header & kTextMask);
    if ((header & kHasNulls) == 0) {
      fillTexts(text, values, width_);
      return end;
    }
    const auto *bitmap = reinterpret_cast<const unsigned char *>(text);
    text += bitmapBytes_;
    end += bitmapBytes_;
    for (int i = 0; i < width_; ++i) {
      if ((bitmap[i >> 3] >> (i & 7)) & 1) {
        values[i] = nullptr;
      } else {
        values[i] = const_cast<char *>(text);
        text += std::strlen(text) + 1;
      }
    }
    return end;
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
  // What the end of a block keeps free: a kBlockEnd header and an address.
  static constexpr size_t kBlockEndBytes = kHeaderBytes + sizeof(const char *);
  static constexpr int kSeekStep = 64;
  // Every value takes at least a length digit and a colon in its packet,
  // one byte more than its copy with the NUL: the texts of a row take less
  // than its payload, and so fit the header beside kHasNulls. A row with
  // kHasNulls holds a NULL, which takes bytes in the packet and none here,
  // so no real header is kBlockEnd.
  static_assert(wire::kMaxPayload <= kTextMask + 1u);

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
  static void fillTexts(const char *text, char **values, int width) {
    if (width == 0) return;
    // The last value's length is of no use: the header gives the row's end.
    for (int i = 0; i + 1 < width; ++i) {
      values[i] = const_cast<char *>(text);
      text += std::strlen(text) + 1;
    }
    values[width - 1] = const_cast<char *>(text);
  }
  const char *skip(const char *row) const;
  // Makes room for `bytes` at the write position; false when memory runs out.
  bool reserve(size_t bytes);
  bool growSeekIndex();

  Block *first_ = nullptr;
  Block *last_ = nullptr;
  char *at_ = nullptr;   // write position in last_
  char *end_ = nullptr;  // where the rows of last_ must stop
  size_t nextBlockSize_ = 0;
  const char **seekIndex_ = nullptr;  // rows 0, kSeekStep, 2 * kSeekStep...
  size_t seekCapacity_ = 0;
  char **values_ = nullptr;
  int count_ = 0;
  int width_ = 0;
  size_t bitmapBytes_ = 0;
};

}  // namespace msql
