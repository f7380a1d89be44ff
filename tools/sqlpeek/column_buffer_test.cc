#include "column_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ColumnBufferSize, PrecisionUnlessUnknownOrHuge) {
  const struct {
    SQLULEN precision;
    bool described;
    std::size_t bytes;
  } cases[] = {
      {1, true, 1},
      {10, true, 10},
      {0, true, kUnknownSizeBuffer},
      {25, false, kUnknownSizeBuffer},
      {kMaxColumnBuffer, true, kMaxColumnBuffer},
      {kMaxColumnBuffer + 1, true, kMaxColumnBuffer},
      {~SQLULEN{0}, true, kMaxColumnBuffer},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ColumnBufferSize(c.precision, c.described), c.bytes) << c.precision;
}

TEST(ColumnBuffer, TextStopsAtNulOrAtTheEnd) {
  ColumnBuffer buffer;
  EXPECT_EQ(buffer.Text(), "");  // no buffer
  ASSERT_TRUE(buffer.Allocate(4));
  EXPECT_EQ(buffer.Text(), "");  // zero-filled
  std::memcpy(buffer.data.get(), "ab\0d", 4);
  EXPECT_EQ(buffer.Text(), "ab");
  std::memcpy(buffer.data.get(), "abcd", 4);  // a driver that left no NUL
  EXPECT_EQ(buffer.Text(), "abcd");
  buffer.Release();
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.size, 0u);
}
