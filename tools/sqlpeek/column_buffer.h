// The buffer bound to one result column, and what it shows.
#pragma once

#include <sql.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace kelpo::sqlpeek {

// Size used when the driver gives no usable size for a column (precision 0,
// or SQLDescribeCol failed): enough for one input line's worth of text.
constexpr std::size_t kUnknownSizeBuffer = 256;
// Drivers may want room for a number's whole text whatever its precision
// says (a float's text needs up to 32 bytes), so no buffer is smaller.
constexpr std::size_t kMinColumnBuffer = 64;
// A larger precision is bound with this many bytes; the value comes back cut.
constexpr std::size_t kMaxColumnBuffer = 1 << 20;

// Bytes to allocate and bind for a column: the precision and room for the
// terminating NUL, so that a value as long as the precision shows whole.
std::size_t columnBufferSize(SQLULEN precision, bool described);

struct ColumnBuffer {
  std::unique_ptr<char[]> data;  // null when the allocation failed
  std::size_t size = 0;

  // Zero-filled buffer of `size` bytes; false (and empty) when out of memory.
  bool allocate(std::size_t bytes);
  void release();
  // The text up to its NUL, never past the buffer even if a driver left
  // no NUL in it.
  std::string_view text() const;
};

}  // namespace kelpo::sqlpeek
