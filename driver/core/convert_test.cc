/*
 * Table-driven tests for the text conversions: textToInteger with caller-given bounds, textToFloat
 * and textToDouble side by side, and textToChar into a fixed buffer. Each case runs under
 * SCOPED_TRACE with its text and checks the TextNumber outcome. The output variable starts at a 99
 * sentinel, so a case that does not convert also proves the target was left untouched. The char
 * test fills its buffer with '#' so that any write past the given maximum shows up.
 */
#include "convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using kelpo::driver::TextNumber;
using kelpo::driver::textToChar;
using kelpo::driver::textToDouble;
using kelpo::driver::textToFloat;
using kelpo::driver::textToInteger;

// A number stops at the first character that is not a digit; a text with
// no digits is no number, and a value outside the target's range is refused
// rather than wrapped.
TEST(Convert, TextToInteger) {
  // The 32-bit bounds are held as int64_t so that one Case type can also carry the unsigned and
  // 64-bit ranges; "2147483648" is one above INT32_MAX and so gives OutOfRange under these bounds.
  constexpr int64_t kLongMin = INT32_MIN, kLongMax = INT32_MAX;
  struct Case {
    const char *text;
    // Both bounds are inclusive: "-2147483648" and "2147483647" convert exactly at kLongMin and
    // kLongMax.
    int64_t lowest, highest;
    TextNumber outcome;
    // Cases that do not convert put 0 here, but the loop never compares it; it expects the 99
    // sentinel instead.
    int64_t value;  // when converted
  } cases[] = {
      {"42", kLongMin, kLongMax, TextNumber::Converted, 42},
      {" 42abc", kLongMin, kLongMax, TextNumber::Converted, 42},
      {" 12", kLongMin, kLongMax, TextNumber::Converted, 12},
      {"-7", kLongMin, kLongMax, TextNumber::Converted, -7},
      {"+5", kLongMin, kLongMax, TextNumber::Converted, 5},
      {"\t\n 9", kLongMin, kLongMax, TextNumber::Converted, 9},
      {"12.9", kLongMin, kLongMax, TextNumber::Converted, 12},
      {"1e3", kLongMin, kLongMax, TextNumber::Converted, 1},
      {"-0", 0, 255, TextNumber::Converted, 0},
      {"abc", kLongMin, kLongMax, TextNumber::NoNumber, 0},
      {"", kLongMin, kLongMax, TextNumber::NoNumber, 0},
      {"   ", kLongMin, kLongMax, TextNumber::NoNumber, 0},
      {"-", kLongMin, kLongMax, TextNumber::NoNumber, 0},
      {"- 3", kLongMin, kLongMax, TextNumber::NoNumber, 0},
      {"+-3", kLongMin, kLongMax, TextNumber::NoNumber, 0},
      {".5", kLongMin, kLongMax, TextNumber::NoNumber, 0},
      {"-2147483648", kLongMin, kLongMax, TextNumber::Converted, INT32_MIN},
      {"2147483647", kLongMin, kLongMax, TextNumber::Converted, INT32_MAX},
      {"2147483648", kLongMin, kLongMax, TextNumber::OutOfRange, 0},
      {"-2147483649", kLongMin, kLongMax, TextNumber::OutOfRange, 0},
      {"4294967297", kLongMin, kLongMax, TextNumber::OutOfRange, 0},
      {"4294967295", 0, UINT32_MAX, TextNumber::Converted, UINT32_MAX},
      {"4294967296", 0, UINT32_MAX, TextNumber::OutOfRange, 0},
      {"-1", 0, UINT32_MAX, TextNumber::OutOfRange, 0},
      {"9223372036854775807", INT64_MIN, INT64_MAX, TextNumber::Converted, INT64_MAX},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, TextNumber::Converted, INT64_MIN},
      {"9223372036854775808", INT64_MIN, INT64_MAX, TextNumber::OutOfRange, 0},
      {"-9223372036854775809", INT64_MIN, INT64_MAX, TextNumber::OutOfRange, 0},
      // Digits enough to wrap a 64-bit value back into range.
      {"18446744073709551617", kLongMin, kLongMax, TextNumber::OutOfRange, 0},
      {"-000000000000000000000000000001", kLongMin, kLongMax, TextNumber::Converted, -1},
  };
  // Cases worth tracing: " 42abc" skips the leading blank and stops at 'a'; "1e3" stops at 'e' and
  // gives 1; "-0" fits [0, 255] because it equals 0; "-1" in [0, UINT32_MAX] is refused, not
  // wrapped to 4294967295; "18446744073709551617" is 2^64+1, which would wrap to 1 and pass the
  // range check if the parser overflowed silently.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The sentinel 99 is outside every expected value, so a failed conversion that still wrote to
    // the target would be caught.
    int64_t value = 99;
    EXPECT_EQ(textToInteger(c.text, c.lowest, c.highest, &value), c.outcome);
    EXPECT_EQ(value, c.outcome == TextNumber::Converted ? c.value : 99);
  }
}

// Floats accept a leading dot ("+.25"), while the integer test rejects ".5". The value 1e39 is
// above the float maximum of about 3.4e38 but within the double range, so only the float refuses
// it; 1e309 is above the double maximum of about 1.8e308, so both refuse it.
TEST(Convert, TextToFloatAndDouble) {
  struct Case {
    const char *text;
    TextNumber asFloat, asDouble;
    double value;
  } cases[] = {
      {"1.5e3", TextNumber::Converted, TextNumber::Converted, 1500.0},
      {" -2.5", TextNumber::Converted, TextNumber::Converted, -2.5},
      {"+.25", TextNumber::Converted, TextNumber::Converted, 0.25},
      {"7abc", TextNumber::Converted, TextNumber::Converted, 7.0},
      {"abc", TextNumber::NoNumber, TextNumber::NoNumber, 0},
      {"", TextNumber::NoNumber, TextNumber::NoNumber, 0},
      {"+-1", TextNumber::NoNumber, TextNumber::NoNumber, 0},
      {"1e39", TextNumber::OutOfRange, TextNumber::Converted, 1e39},
      {"-1e39", TextNumber::OutOfRange, TextNumber::Converted, -1e39},
      {"1e309", TextNumber::OutOfRange, TextNumber::OutOfRange, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    float f = 99.0f;
    double d = 99.0;
    EXPECT_EQ(textToFloat(c.text, &f), c.asFloat);
    EXPECT_EQ(textToDouble(c.text, &d), c.asDouble);
    // The expected double is cast to float before comparing, so 1500.0 and -2.5 are checked at
    // float precision.
    EXPECT_FLOAT_EQ(f, c.asFloat == TextNumber::Converted ? static_cast<float>(c.value) : 99.0f);
    EXPECT_DOUBLE_EQ(d, c.asDouble == TextNumber::Converted ? c.value : 99.0);
  }
}

// textToChar copies at most max bytes and returns how many it copied. A text shorter than max has
// the rest of the first max bytes zero-filled ("abcdef" into 10 leaves four NULs). A text that
// fills or exceeds max is cut with no terminator ("abcdef" into 4 gives "abcd"). A max of zero or
// below writes nothing and returns 0.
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
    // The '#' fill makes a stray write visible: every byte from `used` up to 16 must still be '#'
    // afterwards.
    std::memset(target, '#', sizeof target);
    EXPECT_EQ(textToChar(c.text, target, c.max), c.copied);
    // A negative max is checked as zero bytes, so the -5 case expects the whole buffer still '#'.
    size_t used = c.max > 0 ? static_cast<size_t>(c.max) : 0;
    EXPECT_EQ(std::string(target, used), c.bytes);
    for (size_t i = used; i < sizeof target; ++i) EXPECT_EQ(target[i], '#');
  }
}

}  // namespace
