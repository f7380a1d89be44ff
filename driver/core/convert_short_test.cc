// The short-decimal path of the float conversions must give exactly what
// the general parser gives, bit for bit.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert.h"

namespace {

using kelpo::driver::TextNumber;
using kelpo::driver::textToDouble;
using kelpo::driver::textToFloat;

// The general parser alone: white space, one sign, then from_chars.
template <typename Number>
bool generalParse(const char *text, Number *value) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  // Only one sign is taken before from_chars, as textToFloat and textToDouble do.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  Number parsed;
  auto result = std::from_chars(text, text + std::strlen(text), parsed, std::chars_format::general);
  // Nothing read and out of range both count as failure, so a text that the general parser finds
  // out of range must not come back Converted from the driver either.
  if (result.ptr == text || result.ec != std::errc()) return false;
  *value = negative ? -parsed : parsed;
  return true;
}

template <typename Number>
std::string bitsOf(Number value) {
  // Sixteen hex digits and a terminator fit in 24 bytes.
  char out[24];
  // Starts at zero, so a float fills only part of the word and the rest stays zero on both sides;
  // comparing bit texts rather than values tells 0 from -0 and lets NaN match itself.
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(bits));
  return out;
}

void expectSameAsGeneral(const std::string &text) {
  // Both sides start at the same 7, so when neither converts, the unwritten values still compare
  // equal.
  float expectedFloat = 7.0f, gotFloat = 7.0f;
  double expectedDouble = 7.0, gotDouble = 7.0;
  // ASSERT rather than EXPECT: when only one side converted, its value would be compared with a
  // value the other never wrote.
  ASSERT_EQ(textToFloat(text.c_str(), &gotFloat) == TextNumber::Converted,
            generalParse(text.c_str(), &expectedFloat))
      << text;
  EXPECT_EQ(bitsOf(gotFloat), bitsOf(expectedFloat)) << text;
  ASSERT_EQ(textToDouble(text.c_str(), &gotDouble) == TextNumber::Converted,
            generalParse(text.c_str(), &expectedDouble))
      << text;
  EXPECT_EQ(bitsOf(gotDouble), bitsOf(expectedDouble)) << text;
}

// Texts at the edges of the short path: 15 against 16 digits, exponents of 22 against 23, a point
// with no digit on one side, an "e" with no digits, subnormal and out-of-range floats, and inf and
// nan, which must all reach the general parser and give its answer.
TEST(ConvertShortDecimal, TrickyTextsMatchTheGeneralParser) {
  const char *texts[] = {
      "250000.25",
      "0.25",
      "-0.5",
      "1.0",
      "0",
      "-0",
      "0.000",
      "000123.4500",
      "1e5",
      "1.5E-3",
      "2.5e+22",
      "2.5e23",
      "1e-22",
      "1e-23",
      "1.e5",
      "1e",
      "1e+",
      "5.",
      ".5",
      "0.1",
      "16777217",  // halfway between two floats: ties to even
      "16777219",
      "33554433",
      "0.30000001192092896",
      "3.4028235e38",
      "1e-45",
      "123456789012345",
      "1234567890123456",
      "12345678.9012345",  // 15 and 16 digits around a point
      "12345678.90123456",
      "0.000123456789012345",
      "0.0001234567890123456",
      "100000000000000.0",
      "1000000000000000.0",
      "7.",
      "7.5x",
      "9007199254740993",
      "0.000000000000000000001",
      "18446744073709551616.5",
      "00000000000000000000000001.5",
      "1.00000000000000000000001",
      "99999999999999999999e-5",
      "4.7e-38",
      "1.17549435e-38",
      "7e-39",
      "inf",
      "nan",
  };
  // Each text is checked as a float and as a double.
  for (const char *text : texts) expectSameAsGeneral(text);
}

TEST(ConvertShortDecimal, GeneratedDecimalsMatchTheGeneralParser) {
  // A step of 3 walks through every remainder mod 4, so the quarters .25, .5, .75 and whole
  // numbers all occur: 1 gives "0.25", 4 gives "1", 7 gives "1.75", 10 gives "2.5".
  for (int id = 1; id <= 1000000; id += 3) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", id * 0.25);
    expectSameAsGeneral(text);
  }
  // A fixed seed makes a failing text come back on every run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    // A number below 10^15 shifted right by 0 to 49 bits, so the digit count runs from one to
    // fifteen.
    std::string digits = std::to_string(random() % 1000000000000000ULL >> (random() % 50));
    // The point may land at either end, giving texts such as ".123" and "123.".
    size_t point = random() % (digits.size() + 1);
    std::string text = digits.substr(0, point) + "." + digits.substr(point);
    // Exponents from -30 to 30 cross the limit of 22 that the short path takes.
    if (random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    if (random() % 3 == 0) text = "-" + text;
    expectSameAsGeneral(text);
  }
}

}  // namespace

namespace {

using kelpo::driver::textToInteger;

// Integers read the long way: the digits as a text, without leading zeros,
// then in 128 bits. What textToInteger must give for every text.
TextNumber plainInteger(const char *text, int64_t lowest, int64_t highest, int64_t *value) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::string digits;
  for (; *text >= '0' && *text <= '9'; ++text) digits += *text;
  if (digits.empty()) return TextNumber::NoNumber;
  // Leading zeros are dropped: "000000000000000000000000000012" becomes "12"; an all-zero run
  // becomes empty and reads as 0.
  digits.erase(0, digits.find_first_not_of('0'));
  if (digits.size() > 19) return TextNumber::OutOfRange;  // 10^19 and more fit no target
  // 128 bits hold any 19 digits, so the range test alone decides: "9223372036854775808" fails the
  // 64-bit range, but "-9223372036854775808" fits.
  __int128 number = 0;
  for (char digit : digits) number = number * 10 + (digit - '0');
  if (negative) number = -number;
  if (number < lowest || number > highest) return TextNumber::OutOfRange;
  *value = static_cast<int64_t>(number);
  return TextNumber::Converted;
}

TEST(ConvertShortDecimal, IntegersMatchAPlainReading) {
  // The ranges cover signed and unsigned targets of 8 to 64 bits and a range of just 0 and 1.
  struct Range {
    int64_t lowest, highest;
  } ranges[] = {{INT8_MIN, INT8_MAX},   {0, UINT8_MAX},  {INT16_MIN, INT16_MAX},
                {INT32_MIN, INT32_MAX}, {0, UINT32_MAX}, {0, 1},
                {INT64_MIN, INT64_MAX}};
  // Texts just inside and just outside the 32- and 64-bit limits, long zero runs, and signs,
  // blanks and letters in the wrong places.
  std::vector<std::string> texts = {"",
                                    "0",
                                    "7",
                                    "42",
                                    "2147483647",
                                    "2147483648",
                                    "-2147483648",
                                    "-2147483649",
                                    "4294967295",
                                    "9223372036854775807",
                                    "9223372036854775808",
                                    "-9223372036854775808",
                                    "-9223372036854775809",
                                    "000000000000000000000000000012",
                                    "99999999999999999999999999",
                                    "12a",
                                    "1 2",
                                    " \t+5",
                                    "--5",
                                    "+-5",
                                    "-",
                                    "x"};
  std::mt19937_64 random(11);
  // Digits fill most of the pool, so tails often go on as digits; the other pieces stop a number
  // or test the sign rules.
  const char pieces[] = "0123456789012345678901234567890123456789 +-.ea\t";
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    // " +" puts a blank before a sign; a "-" with no digits after it must give NoNumber.
    if (random() % 3 == 0) text += random() % 2 ? "-" : " +";
    size_t digits = random() % 24;
    for (size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    size_t tail = random() % 4;
    for (size_t t = 0; t < tail; ++t) text += pieces[random() % (sizeof pieces - 1)];
    texts.push_back(text);
  }
  for (const std::string &text : texts) {
    for (const Range &range : ranges) {
      // Both start at 3 so that when neither side writes, the values still compare equal.
      int64_t expected = 3, got = 3;
      ASSERT_EQ(textToInteger(text.c_str(), range.lowest, range.highest, &got),
                plainInteger(text.c_str(), range.lowest, range.highest, &expected))
          << "'" << text << "' in " << range.lowest << ".." << range.highest;
      ASSERT_EQ(got, expected) << "'" << text << "'";
    }
  }
}

}  // namespace

namespace {

// A text and its byte count give what the text alone gives, bit for bit.
void expectLengthChangesNothing(const std::string &text) {
  // Both start equal so that results that write nothing still compare equal.
  double alone = 7.0, counted = 7.0;
  TextNumber expected = textToDouble(text.c_str(), &alone);
  ASSERT_EQ(textToDouble(text.c_str(), text.size(), &counted), expected) << "'" << text << "'";
  EXPECT_EQ(bitsOf(counted), bitsOf(alone)) << "'" << text << "'";
  // An unsigned 16-bit range here, against 8 bits in the plain reading test.
  const int64_t ranges[][2] = {{INT8_MIN, INT8_MAX}, {0, UINT16_MAX}, {INT32_MIN, INT32_MAX},
                               {0, UINT32_MAX},      {0, 1},          {INT64_MIN, INT64_MAX}};
  for (const auto &range : ranges) {
    int64_t aloneInteger = 3, countedInteger = 3;
    // With a count of up to 8 bytes that are all digits, the word path answers; any other text
    // must get the same answer by falling back to the text alone.
    ASSERT_EQ(textToInteger(text.c_str(), text.size(), range[0], range[1], &countedInteger),
              textToInteger(text.c_str(), range[0], range[1], &aloneInteger))
        << "'" << text << "' in " << range[0] << ".." << range[1];
    EXPECT_EQ(countedInteger, aloneInteger) << "'" << text << "'";
  }
}

TEST(ConvertShortDecimal, KnownLengthsChangeNoAnswer) {
  // 8 against 9 digits, 8 against 9 fraction digits and 15 against 16 in all test the word limits;
  // the embedded NULs must end the text as the text alone ends it, for example "12\0" "34" reads
  // as 12; high bytes such as "\x80" must not pass the digit test.
  std::vector<std::string> texts = {"",
                                    "0",
                                    "7",
                                    "00",
                                    "12345678",
                                    "123456789",
                                    "99999999",
                                    "255",
                                    "256",
                                    "-1",
                                    " 1",
                                    "+1",
                                    "1.",
                                    ".5",
                                    "0.0",
                                    "0.25",
                                    "250000.25",
                                    "12345678.9",
                                    "1234567.89012345",
                                    "12345678.1234567",
                                    "12345678.12345678",
                                    "1.123456789",
                                    "00000000.0000000",
                                    "1.5e3",
                                    "1e5",
                                    "1.2.3",
                                    "12a",
                                    "1 2",
                                    "inf",
                                    "nan",
                                    std::string("12\0"
                                                "34",
                                                5),
                                    std::string("1.\0"
                                                "5",
                                                4),
                                    std::string("\0", 1),
                                    "\x80\x80",
                                    "9\xff"};
  // Plain integers and quarters, as in the float test, at a step of 7.
  for (int id = 1; id <= 1000000; id += 7) {
    texts.push_back(std::to_string(id));
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", id * 0.25);
    texts.push_back(text);
  }
  std::mt19937_64 random(13);
  const char pieces[] = "0123456789012345678901234567890123456789..-+e \x01\xc0";
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    // Lengths 0 to 18 cross the one-word and two-word limits of the counted path.
    size_t size = random() % 19;
    for (size_t c = 0; c < size; ++c)
      text += random() % 4 != 0 ? static_cast<char>('0' + random() % 10)
                                : pieces[random() % (sizeof pieces - 1)];
    // About one text in fifty gets a NUL inside its counted bytes.
    if (random() % 50 == 0 && !text.empty()) text[random() % text.size()] = '\0';
    texts.push_back(text);
  }
  for (const std::string &text : texts) expectLengthChangesNothing(text);
  // An unknown count is the text alone.
  double value = 0;
  // kUnknownLength skips the word path and reads the text alone.
  EXPECT_EQ(textToDouble("2.5", kelpo::driver::kUnknownLength, &value), TextNumber::Converted);
  EXPECT_EQ(value, 2.5);
  int64_t integer = 0;
  EXPECT_EQ(textToInteger("-42", kelpo::driver::kUnknownLength, INT32_MIN, INT32_MAX, &integer),
            TextNumber::Converted);
  EXPECT_EQ(integer, -42);
}

}  // namespace
