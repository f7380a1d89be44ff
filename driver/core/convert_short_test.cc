// The short-decimal path of the float conversions must give exactly what
// the general parser gives, bit for bit.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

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
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  Number parsed;
  auto result = std::from_chars(text, text + std::strlen(text), parsed, std::chars_format::general);
  if (result.ptr == text || result.ec != std::errc()) return false;
  *value = negative ? -parsed : parsed;
  return true;
}

template <typename Number>
std::string bitsOf(Number value) {
  char out[24];
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(bits));
  return out;
}

void expectSameAsGeneral(const std::string &text) {
  float expectedFloat = 7.0f, gotFloat = 7.0f;
  double expectedDouble = 7.0, gotDouble = 7.0;
  ASSERT_EQ(textToFloat(text.c_str(), &gotFloat) == TextNumber::Converted,
            generalParse(text.c_str(), &expectedFloat))
      << text;
  EXPECT_EQ(bitsOf(gotFloat), bitsOf(expectedFloat)) << text;
  ASSERT_EQ(textToDouble(text.c_str(), &gotDouble) == TextNumber::Converted,
            generalParse(text.c_str(), &expectedDouble))
      << text;
  EXPECT_EQ(bitsOf(gotDouble), bitsOf(expectedDouble)) << text;
}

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
  for (const char *text : texts) expectSameAsGeneral(text);
}

TEST(ConvertShortDecimal, GeneratedDecimalsMatchTheGeneralParser) {
  for (int id = 1; id <= 1000000; id += 3) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", id * 0.25);
    expectSameAsGeneral(text);
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    std::string digits = std::to_string(random() % 1000000000000000ULL >> (random() % 50));
    size_t point = random() % (digits.size() + 1);
    std::string text = digits.substr(0, point) + "." + digits.substr(point);
    if (random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    if (random() % 3 == 0) text = "-" + text;
    expectSameAsGeneral(text);
  }
}

}  // namespace
