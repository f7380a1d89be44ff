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

}  // namespace

std::size_t shortRealText(double value, char *out) {
  if (!(value != 0.0)) return 0;  // zero keeps SQLite's own form; NaN fails here too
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
    char *end = std::to_chars(out + length, out + kShortRealTextSize, whole).ptr;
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

}  // namespace msqlsrv
