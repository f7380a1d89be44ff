#include "real_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace msqlsrv {

namespace {

// The decimal digits of n/1024 for every n below 1024, trailing zeros cut.
struct FractionText {
  char digits[10];
  int length;
};

const FractionText *fractionTexts() {
  static const auto *table = [] {
    static FractionText texts[1024];
    for (uint64_t n = 0; n < 1024; ++n) {
      uint64_t fraction = n * UINT64_C(9765625);  // n/1024 = n * 5^10 / 10^10: ten digits
      for (int i = 9; i >= 0; --i) {
        texts[n].digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
      int length = n == 0 ? 0 : 10;
      while (length > 0 && texts[n].digits[length - 1] == '0') --length;
      texts[n].length = length;
    }
    return texts;
  }();
  return table;
}

// Most stored values (prices, measures, ids times a fraction) are multiples
// of 1/1024 with few digits; their exact decimal form is also the shortest,
// and a table makes it without the general digit search. Returns 0 for any
// other value.
std::size_t shortRealText(double value, char *out) {
  if (!(value != 0.0)) return 0;  // zero and NaN take the general path
  double magnitude = std::fabs(value);
  if (!(magnitude < 1e15)) return 0;
  double scaled = magnitude * 1024.0;  // exact: a power of two
  if (scaled != std::floor(scaled)) return 0;
  auto units = static_cast<uint64_t>(scaled);
  uint64_t whole = units >> 10;

  const FractionText &fractionText = fractionTexts()[units & 1023u];
  const char *fractionDigits = fractionText.digits;
  int fractionLength = fractionText.length;

  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  int significant = fractionLength;
  if (whole != 0) {
    char *end = std::to_chars(out + length, out + kRealTextSize, whole).ptr;
    significant += static_cast<int>(end - (out + length));
    length = static_cast<std::size_t>(end - out);
  } else {  // the value is below 1, so its fraction is not 0
    int leadingZeros = 0;
    while (fractionDigits[leadingZeros] == '0') ++leadingZeros;
    significant -= leadingZeros;
    out[length++] = '0';
  }
  if (significant > 15) return 0;
  out[length++] = '.';
  if (fractionLength == 0) out[length++] = '0';
  std::memcpy(out + length, fractionDigits, static_cast<std::size_t>(fractionLength));
  length += static_cast<std::size_t>(fractionLength);
  return length;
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
