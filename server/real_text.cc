#include "real_text.h"

#include <cmath>
#include <cstdint>

namespace msqlsrv {

std::size_t shortRealText(double value, char *out) {
  if (!(value != 0.0)) return 0;  // zero keeps SQLite's own form; NaN fails here too
  double magnitude = std::fabs(value);
  if (!(magnitude < 1e15)) return 0;
  double scaled = magnitude * 1024.0;  // exact: a power of two
  if (scaled != std::floor(scaled)) return 0;
  auto units = static_cast<uint64_t>(scaled);
  uint64_t whole = units >> 10;
  // n/1024 = n * 5^10 / 10^10: the fraction in exactly ten decimal digits.
  uint64_t fraction = (units & 1023u) * UINT64_C(9765625);

  char fractionDigits[10];
  int fractionLength = 0;
  if (fraction != 0) {
    for (int i = 9; i >= 0; --i) {
      fractionDigits[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    fractionLength = 10;
    while (fractionDigits[fractionLength - 1] == '0') --fractionLength;
  }

  char wholeDigits[20];
  int wholeLength = 0;
  for (uint64_t rest = whole; rest != 0; rest /= 10)
    wholeDigits[wholeLength++] = static_cast<char>('0' + rest % 10);
  int significant = wholeLength + fractionLength;
  if (wholeLength == 0) {  // the value is below 1, so its fraction is not 0
    int leadingZeros = 0;
    while (fractionDigits[leadingZeros] == '0') ++leadingZeros;
    significant = fractionLength - leadingZeros;
  }
  if (significant > 15) return 0;

  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  if (wholeLength == 0) out[length++] = '0';
  while (wholeLength > 0) out[length++] = wholeDigits[--wholeLength];
  out[length++] = '.';
  if (fractionLength == 0) out[length++] = '0';
  for (int i = 0; i < fractionLength; ++i) out[length++] = fractionDigits[i];
  return length;
}

}  // namespace msqlsrv
