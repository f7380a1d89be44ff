#include "real_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "value_writer.h"

namespace msqlsrv {

namespace {

// The decimal digits of n/1024 for n below 1024, trailing zeros cut, and a
// "0" for n = 0 (a whole number keeps ".0"); padded for a fixed-size copy.
struct FractionText {
  char digits[16];
  int length;       // of the digits written
  int significant;  // digits that count towards the 15 that make it exact
  int leadingZeros;
};

struct FractionTexts {
  FractionText of[1024];
};

constexpr FractionTexts makeFractionTexts() {
  FractionTexts texts{};
  for (uint64_t n = 0; n < 1024; ++n) {
    FractionText &text = texts.of[n];
    uint64_t fraction = n * UINT64_C(9765625);  // n/1024 = n * 5^10 / 10^10: ten digits
    for (int i = 9; i >= 0; --i) {
      text.digits[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    int length = 10;
    while (length > 0 && text.digits[length - 1] == '0') --length;
    while (text.leadingZeros < length && text.digits[text.leadingZeros] == '0') ++text.leadingZeros;
    text.significant = length;
    text.length = n == 0 ? 1 : length;
  }
  return texts;
}

constexpr FractionTexts kFractionTexts = makeFractionTexts();

// Most stored values (prices, measures, ids times a fraction) are multiples
// of 1/1024 with few digits; their exact decimal form is also the shortest,
// and a table makes it without the general digit search. Returns 0 for any
// other value.
std::size_t shortRealText(double value, char *out) {
  const double magnitude = std::fabs(value);
  // Zero (its sign), NaN and values of 16 digits or more take the general way.
  if (!(magnitude < 1e15) || magnitude == 0.0) return 0;
  const double scaled = magnitude * 1024.0;         // exact: a power of two
  const auto units = static_cast<int64_t>(scaled);  // below 2^60
  if (static_cast<double>(units) != scaled) return 0;
  const auto whole = static_cast<uint64_t>(units) >> 10;
  const FractionText &fraction = kFractionTexts.of[units & 1023];

  char *at = out;
  if (value < 0) *at++ = '-';
  std::size_t significant;
  if (whole != 0) {
    const std::size_t digits = decimalDigits(whole);
    at += digits;
    writeDigitsBefore(at, whole);
    significant = digits + static_cast<std::size_t>(fraction.significant);
  } else {  // the value is below 1, so its fraction is not 0
    *at++ = '0';
    significant = static_cast<std::size_t>(fraction.significant - fraction.leadingZeros);
  }
  // Exact in 15 digits: then no shorter text reads back to the same double.
  if (significant > 15) return 0;
  *at++ = '.';
  static_assert(1 + 15 + 1 + sizeof fraction.digits <= kRealTextSize, "room for the padding");
  std::memcpy(at, fraction.digits, sizeof fraction.digits);
  return static_cast<std::size_t>(at - out) + static_cast<std::size_t>(fraction.length);
}

std::size_t copy(const char *text, std::size_t length, char *out) {
  std::memcpy(out, text, length);
  return length;
}

// Exponents written out in full: those %g would write so at 15 digits.
constexpr int kLeastPlainExponent = -4;
constexpr int kMostPlainExponent = 14;

}  // namespace

std::size_t realText(double value, char *out) {
  if (std::size_t length = shortRealText(value, out)) return length;
  return realTextInFull(value, out);
}

std::size_t realTextInFull(double value, char *out) {
  if (std::isnan(value)) return copy("NaN", 3, out);
  if (std::isinf(value)) return value < 0 ? copy("-Inf", 4, out) : copy("Inf", 3, out);

  // The shortest digits, as d.ddde+XX; then laid out like %g would.
  char scientific[kRealTextSize];
  char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
                            std::chars_format::scientific)
                  .ptr;
  const char *mark = static_cast<const char *>(
      std::memchr(scientific, 'e', static_cast<std::size_t>(end - scientific)));
  int exponent = 0;
  std::from_chars(mark[1] == '+' ? mark + 2 : mark + 1, end, exponent);
  if (exponent < kLeastPlainExponent || exponent > kMostPlainExponent)
    return copy(scientific, static_cast<std::size_t>(end - scientific), out);

  const char *p = scientific;
  std::size_t length = 0;
  if (*p == '-') out[length++] = *p++;
  char digits[kRealTextSize];
  int count = 0;
  for (; p < mark; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  if (exponent < 0) {
    out[length++] = '0';
    out[length++] = '.';
    for (int i = -1; i > exponent; --i) out[length++] = '0';
    for (int i = 0; i < count; ++i) out[length++] = digits[i];
    return length;
  }
  int whole = exponent + 1;
  for (int i = 0; i < whole; ++i) out[length++] = i < count ? digits[i] : '0';
  out[length++] = '.';
  if (count <= whole) {
    out[length++] = '0';
  } else {
    for (int i = whole; i < count; ++i) out[length++] = digits[i];
  }
  return length;
}

}  // namespace msqlsrv
