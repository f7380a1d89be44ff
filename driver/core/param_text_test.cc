/*
 * Checks the text helpers against fixed tables. The tables cover which strings count as numeric
 * literals, how writeTextValue quotes a value or leaves it bare for each delimiter, and the float,
 * double and integer forms along with the refused non-finite values. They also cover UTF-16LE
 * decoding with surrogates, odd byte counts and an embedded U+0000.
 */
#include "param_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using kelpo::driver::formatDouble;
using kelpo::driver::formatFloat;
using kelpo::driver::formatInteger;
using kelpo::driver::isNumericLiteral;
using kelpo::driver::QueryWriter;
using kelpo::driver::utf16leToUtf8;
using kelpo::driver::writeTextValue;

// Runs writeTextValue into a 256-byte QueryWriter and returns what it wrote; each expected output
// in the table is far shorter than that buffer.
std::string written(std::string_view text, char open) {
  char buffer[256];
  QueryWriter out(buffer, sizeof buffer);
  writeTextValue(out, text, open);
  return std::string(out.text());
}

TEST(ParamText, NumericLiterals) {
  struct Case {
    const char *text;
    bool numeric;
  } cases[] = {
      {"42", true},   {"-7", true},     {"+3.5", true},  {".5", true},        {"5.", true},
      {"1e5", true},  {"2.5E-3", true}, {"1e+10", true}, {"", false},         {"-", false},
      {".", false},   {"1.2.3", false}, {"1e", false},   {"e5", false},       {"1e5x", false},
      {" 42", false}, {"42 ", false},   {"0x10", false}, {"1 OR 1=1", false}, {"--1", false},
      {"1;", false},  {"nan", false},   {"inf", false},
  };
  // Texts with blanks, a hex prefix, a doubled sign or a trailing semicolon are all refused,
  // because isNumericLiteral accepts only a match of the whole text.
  for (const Case &c : cases) EXPECT_EQ(isNumericLiteral(c.text), c.numeric) << c.text;
}

TEST(ParamText, TextValuesAreQuotedUnlessBareNumbers) {
  struct Case {
    std::string text;
    char open;
    std::string out;
  } cases[] = {
      {"O'Neil", '\'', "'O\\'Neil'"},
      {"a\\b", '\'', "'a\\\\b'"},
      {"\\'", '\'', "'\\\\\\''"},
      {"42", '\'', "'42'"},
      {"42", ' ', " 42 "},
      {"-1.5e3", ' ', " -1.5e3 "},
      {"0012", ' ', " 0012 "},
      {"4 2", ' ', "'4 2'"},
      {"", ' ', "''"},
      {"x' OR '1'='1", ' ', "'x\\' OR \\'1\\'=\\'1'"},
      {"100%", '\'', "'100%'"},
      {"two\nlines \"q\"", '\'', "'two\nlines \"q\"'"},
  };
  // Under a quote delimiter the rows check escaping. Under a blank one, numbers stay bare with
  // leading zeros kept, as in 0012, and text with blanks or quotes falls back to escaped quoting.
  // The empty string is not numeric and comes out as two quotes.
  for (const Case &c : cases) EXPECT_EQ(written(c.text, c.open), c.out) << c.text;
}

TEST(ParamText, Numbers) {
  std::string text;
  struct FloatCase {
    float value;
    const char *text;
  } floats[] = {{1234567.0f, "1.23457e+06"},
                {0.5f, "0.5"},
                {-2.0f, "-2"},
                {1e-5f, "1e-05"},
                {100000.0f, "100000"}};
  // %g switches to exponent form once the exponent reaches 6 or drops below -4: 100000 stays
  // plain, while 1234567 and 1e-5 do not.
  for (const FloatCase &c : floats) {
    ASSERT_TRUE(formatFloat(c.value, text));
    EXPECT_EQ(text, c.text);
  }
  struct DoubleCase {
    double value;
    const char *text;
  } doubles[] = {{0.1, "0.1"},
                 {2.5, "2.5"},
                 {-3.0, "-3"},
                 {1e300, "1e+300"},
                 {123456789.125, "123456789.125"}};
  for (const DoubleCase &c : doubles) {
    ASSERT_TRUE(formatDouble(c.value, text));
    EXPECT_EQ(text, c.text);
  }
  // One third has no short exact text, so the check reads the output back and compares the double
  // rather than a fixed string.
  ASSERT_TRUE(formatDouble(1.0 / 3, text));
  EXPECT_EQ(std::stod(text), 1.0 / 3);
  EXPECT_FALSE(formatFloat(NAN, text));
  EXPECT_FALSE(formatFloat(INFINITY, text));
  EXPECT_FALSE(formatDouble(-INFINITY, text));
  EXPECT_EQ(formatInteger(-2147483648LL), "-2147483648");
}

TEST(ParamText, Utf16ToUtf8) {
  struct Case {
    std::u16string text;
    size_t bytes;  // of text; SIZE_MAX for all
    std::string utf8;
  } cases[] = {
      {u"plain", SIZE_MAX, "plain"},
      {u"Zo\u00eb's \u20ac", SIZE_MAX, "Zo\xc3\xab's \xe2\x82\xac"},
      {u"\U0001F600", SIZE_MAX, "\xf0\x9f\x98\x80"},
      {std::u16string(1, u'\xd800') + u"x", SIZE_MAX, "\xef\xbf\xbdx"},  // unpaired
      {u"ab", 3, "a"},                                                   // odd byte dropped
      {std::u16string(u"a\0b", 3), SIZE_MAX, "a"},
  };
  for (const Case &c : cases) {
    std::string bytes;
    for (char16_t unit : c.text) {
      // Low byte first, then high byte, which is the little-endian layout utf16leToUtf8 reads.
      bytes += static_cast<char>(unit & 0xff);
      bytes += static_cast<char>(unit >> 8);
    }
    // A count of 3 on "ab" leaves one whole unit, so only "a" decodes.
    size_t count = c.bytes == SIZE_MAX ? bytes.size() : c.bytes;
    EXPECT_EQ(utf16leToUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), count), c.utf8);
  }
}

}  // namespace
