#include "convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using kelpo::driver::textToChar;
using kelpo::driver::textToDouble;
using kelpo::driver::textToFloat;
using kelpo::driver::textToInteger;

TEST(Convert, TextToInteger) {
  struct Case {
    const char *text;
    int32_t value;
  } cases[] = {
      {"42", 42},
      {" 42abc", 42},
      {"-7", -7},
      {"+5", 5},
      {"abc", 0},
      {"", 0},
      {"\t\n 9", 9},
      {"- 3", 0},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MIN},
      {"4294967297", 1},
      {"12.9", 12},
  };
  for (const Case &c : cases) EXPECT_EQ(textToInteger(c.text), c.value) << c.text;
}

TEST(Convert, TextToFloatAndDouble) {
  struct Case {
    const char *text;
    bool number;
    double value;
  } cases[] = {
      {"1.5e3", true, 1500.0}, {" -2.5", true, -2.5}, {"+.25", true, 0.25}, {"7abc", true, 7.0},
      {"abc", false, 0},       {"", false, 0},        {"+-1", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    float f = 99.0f;
    double d = 99.0;
    EXPECT_EQ(textToFloat(c.text, &f), c.number);
    EXPECT_EQ(textToDouble(c.text, &d), c.number);
    EXPECT_FLOAT_EQ(f, c.number ? static_cast<float>(c.value) : 99.0f);
    EXPECT_DOUBLE_EQ(d, c.number ? c.value : 99.0);
  }
}

TEST(Convert, TextToCharFillsOrCutsWithinTheTarget) {
  struct Case {
    const char *text;
    SQLLEN max;
    SQLLEN copied;
    std::string bytes;  // the first `max` bytes of the target afterwards
  } cases[] = {
      {"abcdef", 4, 4, "abcd"},   {"abcdef", 10, 6, std::string("abcdef\0\0\0\0", 10)},
      {"abcdef", 6, 6, "abcdef"}, {"", 3, 0, std::string(3, '\0')},
      {"abc", 0, 0, ""},          {"abc", -5, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.max));
    char target[16];
    std::memset(target, '#', sizeof target);
    EXPECT_EQ(textToChar(c.text, target, c.max), c.copied);
    size_t used = c.max > 0 ? static_cast<size_t>(c.max) : 0;
    EXPECT_EQ(std::string(target, used), c.bytes);
    for (size_t i = used; i < sizeof target; ++i) EXPECT_EQ(target[i], '#');
  }
}

}  // namespace
