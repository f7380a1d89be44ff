/*
 * Tests the row encoding. appendRow and appendRowPacket must produce exactly the bytes that
 * appending each value with appendValue or appendNull produces. Rows cover empty rows, NULLs,
 * values holding ':', newlines or NUL, and sizes on both sides of the 2048-byte stack buffer, past
 * which appendRowAfter falls back to appendWideRow. The tests also check the integer and length
 * digit writers against std::to_string, one column description row, and the status lines.
 */
#include "reply.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "msql_wire.h"
#include "value_writer.h"

namespace msqlsrv {
namespace {

TEST(Reply, RowValuesCarryTheirBytesUnchanged) {
  std::string row;
  appendValue(row, "O'Neil");
  appendNull(row);
  appendValue(row, "");
  // The explicit length 6 keeps the embedded NUL. The length prefix makes ':' and '\n' inside a
  // value harmless.
  appendValue(row, std::string_view("a:\nb\0c", 6));
  // 21 bytes: "6:O'Neil" is 8, "-2:" is 3, "0:" is 2, and "6:a:\nb\0c" is 8.
  EXPECT_EQ(row, std::string("6:O'Neil-2:0:6:a:\nb\0c", 21));
}

// appendRow writes in one go what the value-by-value encoding writes.
TEST(Reply, RowEncodedInOneGoMatchesValueByValue) {
  const std::string wide(12345, 'w');
  // Encoded sizes around the 2048-byte buffer: "1:1" plus "2030:" plus 2030 bytes plus "-2:" is
  // 2041; the same row with 2040 is 2051; "2043:" plus 2043 bytes is exactly 2048. The 700 NULLs
  // take 2100 bytes and must take the wide path.
  const std::vector<std::vector<ValueView>> rows = {
      {},
      {{"1", 1, false}, {"kelpo-bench-row-0000000000000001", 32, false}, {"0.25", 4, false}},
      {{nullptr, 0, true}, {"", 0, false}, {nullptr, 0, true}},
      {{"-9223372036854775808", 20, false}, {"-1.5e-07", 8, false}, {"Inf", 3, false}},
      {{"a:\nb\0c", 6, false}, {"-2:", 3, false}, {"", 0, false}},
      {{wide.data(), wide.size(), false}, {"123456789", 9, false}},
      // Rows around the size that is written on the stack.
      {{"1", 1, false}, {wide.data(), 2030, false}, {nullptr, 0, true}},
      {{"1", 1, false}, {wide.data(), 2040, false}, {nullptr, 0, true}},
      {{wide.data(), 2043, false}},
      std::vector<ValueView>(700, ValueView{nullptr, 0, true}),
  };
  // Every length up to 40, where short values are copied in pieces.
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDE";
  std::vector<std::vector<ValueView>> allRows = rows;
  for (std::size_t n = 0; n <= 40; ++n)
    allRows.push_back({{digits.data(), n, false}, {"x", 1, false}});
  for (const std::vector<ValueView> &values : allRows) {
    // The "prefix" checks that both ways append after existing content rather than writing from
    // the start.
    std::string byValue = "prefix", inOneGo = "prefix";
    for (const ValueView &value : values) {
      if (value.null)
        appendNull(byValue);
      else
        appendValue(byValue, std::string_view(value.data, value.size));
    }
    appendRow(inOneGo, values);
    EXPECT_EQ(inOneGo, byValue);
    std::string packet = "prefix";
    appendRowPacket(packet, values);
    EXPECT_EQ(packet.substr(0, 6), "prefix");
    // The kHeaderSize bytes after the prefix are skipped, since the packet writer's finish() fills
    // them later.
    EXPECT_EQ(packet.substr(6 + msql::wire::kHeaderSize), byValue.substr(6));
  }
}

// Integers and lengths are written with their own digit routines: every
// digit count, both sides of each power of ten, and the extremes.
TEST(Reply, IntegerValuesHaveTheDigitsOfTheirText) {
  std::vector<int64_t> numbers = {0, std::numeric_limits<int64_t>::max(),
                                  std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<int64_t>::min() + 1};
  // Processing stops after 10^18, because multiplying by ten again would overflow int64_t.
  for (int64_t power = 1;; power *= 10) {
    for (int64_t n : {power - 1, power, power + 1}) numbers.insert(numbers.end(), {n, -n});
    if (power > std::numeric_limits<int64_t>::max() / 10) break;
  }
  // These values sit on either side of the 32-bit boundary.
  numbers.push_back(int64_t{1} << 32);
  numbers.push_back((int64_t{1} << 32) - 1);
  for (int64_t n : numbers) {
    const std::string text = std::to_string(n);
    char out[kIntegerValueRoom];
    EXPECT_EQ(std::string(out, writeIntegerValue(out, n)),
              std::to_string(text.size()) + ":" + text);
    EXPECT_EQ(std::string(out, writeInteger(out, n)), text);
    // decimalDigits and writeLength take unsigned values, so only non-negative numbers reach them.
    // writeLength adds the ':'.
    if (n >= 0) {
      EXPECT_EQ(decimalDigits(static_cast<uint64_t>(n)), text.size()) << n;
      EXPECT_EQ(std::string(out, writeLength(out, static_cast<std::size_t>(n))), text + ":");
    }
  }
  // 20 digits, one more than any int64_t value has.
  EXPECT_EQ(decimalDigits(std::numeric_limits<uint64_t>::max()), 20u);
}

TEST(Reply, DescriptionHasSixValues) {
  std::string row;
  appendDescription(row, ColumnDescription{"people", "name", 2, 30, true, false});
  // The type and length are written as integer values, "1:2" and "2:30", and the flags as "1:Y"
  // and "1:N".
  EXPECT_EQ(row, "6:people4:name1:22:301:Y1:N");
}

TEST(Reply, StatusLines) {
  EXPECT_EQ(errorReply("no such table: x"), "-1:no such table: x\n");
  // The newline becomes a space, so the error stays one line.
  EXPECT_EQ(errorReply("two\nlines"), "-1:two lines\n");
  EXPECT_EQ(countReply(3), "3\n");
  EXPECT_EQ(resultHeader(2), "1:2\n");
}

}  // namespace
}  // namespace msqlsrv
