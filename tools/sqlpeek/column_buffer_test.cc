/*
 * Checks columnBufferSize at each boundary, and that text stops at a NUL or at the buffer's end.
 */
#include "column_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelpo::sqlpeek {
namespace {

// Precision 63 plus its NUL fits the 64-byte minimum exactly, and 64 needs 65. From
// kMaxColumnBuffer-1 up to the largest SQLULEN the result is capped, and the cap is tested before
// adding 1, so it never overflows.
TEST(ColumnBufferSize, RoomForPrecisionAndNulWithinBounds) {
  const struct {
    SQLULEN precision;
    bool described;
    std::size_t bytes;
  } cases[] = {
      {1, true, kMinColumnBuffer},
      {kMinColumnBuffer - 1, true, kMinColumnBuffer},
      {kMinColumnBuffer, true, kMinColumnBuffer + 1},
      {300, true, 301},
      {0, true, kUnknownSizeBuffer},
      {25, false, kUnknownSizeBuffer},
      {kMaxColumnBuffer - 1, true, kMaxColumnBuffer},
      {kMaxColumnBuffer, true, kMaxColumnBuffer},
      {~SQLULEN{0}, true, kMaxColumnBuffer},
  };
  for (const auto &c : cases)
    EXPECT_EQ(columnBufferSize(c.precision, c.described), c.bytes) << c.precision;
}

TEST(ColumnBuffer, TextStopsAtNulOrAtTheEnd) {
  ColumnBuffer buffer;
  EXPECT_EQ(buffer.text(), "");  // no buffer
  ASSERT_TRUE(buffer.allocate(4));
  EXPECT_EQ(buffer.text(), "");  // zero-filled
  std::memcpy(buffer.data.get(), "ab\0d", 4);
  EXPECT_EQ(buffer.text(), "ab");
  // With no NUL the view covers all four bytes and stops at size.
  std::memcpy(buffer.data.get(), "abcd", 4);  // a driver that left no NUL
  EXPECT_EQ(buffer.text(), "abcd");
  buffer.release();
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.size, 0u);
}

}  // namespace
}  // namespace kelpo::sqlpeek
