/*
 * Checks decodeRow against two tables: payloads that must split into the expected values, and
 * malformed payloads with the error each must give.
 */
#include "row_decode.h"

#include <string>

#include <gtest/gtest.h>

namespace msql {
namespace {

using Values = std::vector<std::optional<std::string>>;

TEST(MsqlRowDecode, SplitsValuesByTheirLengths) {
  struct Case {
    std::string payload;
    int width;
    Values expected;
  } cases[] = {
      {"5:hello-2:", 2, {"hello", std::nullopt}},
      {"0:3:abc", 2, {"", "abc"}},
      {"3:a:b4:x\ny\n", 2, {"a:b", "x\ny\n"}},
      {"-2:-2:-2:", 3, {std::nullopt, std::nullopt, std::nullopt}},
      {std::string("3:a\0b", 5), 1, {std::string("a\0b", 3)}},
      {"2:ab trailing bytes", 1, {"ab"}},
      {"4:-100", 1, {"-100"}},
      // Blanks and a sign before a length are read as a number would be.
      {" 3:abc+3:def", 2, {"abc", "def"}},
      {"\t -2:1:z", 2, {std::nullopt, "z"}},
  };
  for (const Case &c : cases) {
    std::vector<std::optional<std::string_view>> values;
    ASSERT_EQ(decodeRow(c.payload, c.width, &values), RowError::None) << c.payload;
    Values got;
    // Copies each view into an owned string so it compares with the expected optionals.
    for (auto &v : values)
      got.push_back(v ? std::optional<std::string>(std::string(*v)) : std::nullopt);
    EXPECT_EQ(got, c.expected) << c.payload;
  }
}

// A too-short row and a row that runs out before its colon each have their own error, and a huge
// length fails as PastEnd after saturating.
TEST(MsqlRowDecode, RejectsRowsThatDoNotHoldTheirValues) {
  struct Case {
    std::string payload;
    int width;
    RowError error;
  } cases[] = {
      {"5:hello", 2, RowError::TooFewValues},
      {"", 1, RowError::TooFewValues},
      {"5hello", 1, RowError::MissingColon},
      {"6:hello", 1, RowError::PastEnd},
      {"99999999999999999999:x", 1, RowError::PastEnd},
      {"-3:abc", 1, RowError::BadLength},
      {"2:ab-2", 2, RowError::MissingColon},
  };
  for (const Case &c : cases) {
    std::vector<std::optional<std::string_view>> values;
    EXPECT_EQ(decodeRow(c.payload, c.width, &values), c.error) << c.payload;
    // Every error tested must have message text.
    EXPECT_NE(std::string(rowErrorText(c.error)), "");
  }
}

}  // namespace
}  // namespace msql
