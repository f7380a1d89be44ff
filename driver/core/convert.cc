#include "convert.h"

#include <charconv>
#include <cstring>

namespace kelpo::driver {

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight digits at a time: a word holds eight bytes of a text, the first
// byte lowest.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte of a text is the lowest");
constexpr uint64_t kZeroDigits = 0x3030303030303030;  // "00000000"

// The `size` bytes (1 to 8) at `text` as the low bytes of a word, the rest
// zero. Reads only those bytes.
inline uint64_t loadBytes(const char *text, size_t size) {
  if (size >= 4) {
    uint32_t low, high;
    std::memcpy(&low, text, sizeof low);
    std::memcpy(&high, text + size - 4, sizeof high);
    return low | static_cast<uint64_t>(high) << (8 * (size - 4));
  }
  if (size >= 2) {
    uint16_t low, high;
    std::memcpy(&low, text, sizeof low);
    std::memcpy(&high, text + size - 2, sizeof high);
    return low | static_cast<uint64_t>(high) << (8 * (size - 2));
  }
  return static_cast<unsigned char>(text[0]);
}

// The bits of a word's bytes that are no decimal digit: the lowest one set
// marks the first such byte (those above it may be marked wrongly).
inline uint64_t nonDigitBytes(uint64_t word) {
  return ((word + 0x4646464646464646) | (word - kZeroDigits)) & 0x8080808080808080;
}

// `size` (1 to 8) bytes held as loadBytes gives them, moved to the top of
// the word with "0"s below: as eight digits with leading zeros, if digits.
inline uint64_t asEightDigits(uint64_t word, size_t size) {
  unsigned shift = 8 * static_cast<unsigned>(8 - size);
  return word << shift | (kZeroDigits & ((UINT64_C(1) << shift) - 1));
}

// The value of eight digits as asEightDigits gives them.
inline uint32_t eightDigitsValue(uint64_t word) {
  word -= kZeroDigits;
  word = word * 10 + (word >> 8);  // pairs of digits
  constexpr uint64_t kPairs = 0x000000FF000000FF;
  word = ((word & kPairs) * (100 + (UINT64_C(1000000) << 32)) +
          ((word >> 16) & kPairs) * (1 + (UINT64_C(10000) << 32))) >>
         32;
  return static_cast<uint32_t>(word);
}

// The value of `size` (1 to 8) digits held as loadBytes gives them; false
// when one of them is no digit.
inline bool digitsValue(uint64_t word, size_t size, uint32_t *value) {
  word = asEightDigits(word, size);
  if (nonDigitBytes(word) != 0) return false;
  *value = eightDigitsValue(word);
  return true;
}

// Reads up to `most` decimal digits at `*text` onto `*mantissa` and steps
// over them; returns how many it read. Two digits a step: the loop of a
// bound numeric column runs for every fetched row. The second digit is only
// looked at once the first is known to be one, so no byte past the text's
// terminator is read.
inline int readDigits(const char **text, uint64_t *mantissa, int most) {
  const auto *at = reinterpret_cast<const unsigned char *>(*text);
  uint64_t value = *mantissa;
  int count = 0;
  while (count + 2 <= most) {
    unsigned first = at[count] - static_cast<unsigned>('0');
    if (first > 9) goto done;
    unsigned second = at[count + 1] - static_cast<unsigned>('0');
    if (second > 9) {
      value = value * 10 + first;
      ++count;
      goto done;
    }
    value = value * 100 + first * 10 + second;
    count += 2;
  }
  if (count < most && isDigit(static_cast<char>(at[count]))) {
    value = value * 10 + static_cast<unsigned>(at[count] - '0');
    ++count;
  }
done:
  *mantissa = value;
  *text += count;
  return count;
}

// The common short decimal ("250000.25", "-1.5e3") without the general
// parser: digits that fit 2^53 times or over an exact power of ten give a
// correctly rounded double in one operation. False when the text needs the
// general parser (more digits, a far exponent, no leading digit, inf, nan).
bool shortDecimal(const char *text, double *value) {
  constexpr int kMostDigits = 15;  // below 10^15 < 2^53: exact
  if (!isDigit(*text)) return false;
  while (*text == '0') ++text;  // leading zeros carry no digits
  uint64_t mantissa = 0;
  // One digit more than allowed tells a long text from one of the limit.
  int digits = readDigits(&text, &mantissa, kMostDigits + 1);
  if (digits > kMostDigits) return false;
  long exponent = 0;
  if (*text == '.') {
    const char *fraction = ++text;
    if (mantissa == 0) {
      while (*text == '0') ++text;  // nor do the zeros that follow a point
    }
    digits += readDigits(&text, &mantissa, kMostDigits + 1 - digits);
    if (digits > kMostDigits) return false;
    exponent = -(text - fraction);
  }
  if (*text == 'e' || *text == 'E') {
    const char *at = text + 1;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (isDigit(*at)) {  // else the "e" is not part of the number
      long written = 0;
      for (; isDigit(*at); ++at) {
        written = written * 10 + (*at - '0');
        if (written > 100) return false;
      }
      exponent += negative ? -written : written;
    }
  }
  if (mantissa == 0) {
    *value = 0.0;
    return true;
  }
  if (exponent < -22 || exponent > 22) return false;
  double exact = static_cast<double>(mantissa);
  *value =
      exponent < 0 ? exact / kExactPowersOfTen[-exponent] : exact * kExactPowersOfTen[exponent];
  return true;
}

// "digits" or "digits.digits" of `length` bytes, at most 8 digits on either
// side and 15 in all: shortDecimal's answer for it, found a word at a time.
// False for any other text.
bool wordDecimal(const char *text, size_t length, double *value) {
  constexpr size_t kWord = 8;
  if (length - 1 >= 2 * kWord) return false;  // also for 0
  size_t head = length < kWord ? length : kWord;
  uint64_t word = loadBytes(text, head);
  uint64_t marks = nonDigitBytes(word);
  size_t whole = marks == 0 ? head : static_cast<size_t>(__builtin_ctzll(marks)) / 8;
  if (whole == 0) return false;
  // The first `whole` bytes are digits.
  if (whole == length) {
    *value = static_cast<double>(eightDigitsValue(asEightDigits(word, whole)));
    return true;
  }
  if (text[whole] != '.') return false;  // also more than 8 digits before a point
  size_t fraction = length - whole - 1;
  if (fraction > kWord || whole + fraction > 15) return false;
  uint64_t wholeBytes = whole == kWord ? word : word & ((UINT64_C(1) << (8 * whole)) - 1);
  uint32_t wholeValue = eightDigitsValue(asEightDigits(wholeBytes, whole));
  uint32_t fractionValue = 0;
  if (fraction > 0 && !digitsValue(loadBytes(text + whole + 1, fraction), fraction, &fractionValue))
    return false;
  constexpr uint32_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  // Below 10^15 < 2^53: exact, as is the power of ten.
  double exact =
      static_cast<double>(static_cast<uint64_t>(wholeValue) * kScale[fraction] + fractionValue);
  *value = fraction == 0 ? exact : exact / kExactPowersOfTen[fraction];
  return true;
}

// A double that lies exactly halfway between two floats would be rounded
// a second time on the way to float; only then may that differ from
// rounding the decimal once.
bool narrowsExactly(double value, float *out) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr uint64_t kDroppedBits = (UINT64_C(1) << 29) - 1;  // 52 - 23 bits
  if ((bits & kDroppedBits) == (UINT64_C(1) << 28)) return false;
  double magnitude = value < 0 ? -value : value;
  if (magnitude != 0 && (magnitude < 1.1754943508222875e-38 || magnitude > 3.4028234663852886e38))
    return false;  // below the normal floats or out of range: the general parser decides
  *out = static_cast<float>(value);
  return true;
}

template <typename Number>
bool parseShort(const char *text, Number *value);

template <>
bool parseShort(const char *text, double *value) {
  return shortDecimal(text, value);
}

template <>
bool parseShort(const char *text, float *value) {
  double wide;
  return shortDecimal(text, &wide) && narrowsExactly(wide, value);
}

// from_chars reads the C locale's form and takes no "+" or white space.
template <typename Number>
TextNumber parseNumber(const char *text, Number *value) {
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (*text == '+' || *text == '-') return TextNumber::NoNumber;
  Number parsed;
  if (parseShort(text, &parsed)) {
    *value = negative ? -parsed : parsed;
    return TextNumber::Converted;
  }
  auto result = std::from_chars(text, text + std::strlen(text), parsed, std::chars_format::general);
  if (result.ptr == text) return TextNumber::NoNumber;
  // from_chars leaves `parsed` unset when the number does not fit.
  if (result.ec == std::errc::result_out_of_range) return TextNumber::OutOfRange;
  *value = negative ? -parsed : parsed;
  return TextNumber::Converted;
}

}  // namespace

SQLLEN textToChar(const char *text, char *target, SQLLEN max) {
  if (max <= 0) return 0;
  size_t copied = strnlen(text, static_cast<size_t>(max));
  std::memcpy(target, text, copied);
  if (copied < static_cast<size_t>(max))
    std::memset(target + copied, 0, static_cast<size_t>(max) - copied);
  return static_cast<SQLLEN>(copied);
}

TextNumber textToInteger(const char *text, int64_t lowest, int64_t highest, int64_t *value) {
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (!isDigit(*text)) return TextNumber::NoNumber;
  // The magnitude stops growing past any 64-bit target, so a long run of
  // digits cannot wrap back into range.
  constexpr uint64_t kCeiling = UINT64_C(1) << 63;
  uint64_t magnitude = 0;
  // Up to 18 digits stay below 10^18 < 2^63: no check per digit.
  readDigits(&text, &magnitude, 18);
  for (; isDigit(*text); ++text) {
    auto digit = static_cast<uint64_t>(*text - '0');
    magnitude = magnitude > (kCeiling - digit) / 10 ? kCeiling + 1 : magnitude * 10 + digit;
  }
  if (magnitude > kCeiling || (!negative && magnitude == kCeiling)) return TextNumber::OutOfRange;
  int64_t number = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  if (number < lowest || number > highest) return TextNumber::OutOfRange;
  *value = number;
  return TextNumber::Converted;
}

TextNumber textToInteger(const char *text, size_t length, int64_t lowest, int64_t highest,
                         int64_t *value) {
  uint32_t digits;
  if (length - 1 < 8 && digitsValue(loadBytes(text, length), length, &digits)) {
    // Eight digits or fewer and nothing else: no sign, no blank, no overflow.
    int64_t number = digits;
    if (number < lowest || number > highest) return TextNumber::OutOfRange;
    *value = number;
    return TextNumber::Converted;
  }
  return textToInteger(text, lowest, highest, value);
}

TextNumber textToFloat(const char *text, float *value) { return parseNumber(text, value); }

TextNumber textToDouble(const char *text, double *value) { return parseNumber(text, value); }

TextNumber textToDouble(const char *text, size_t length, double *value) {
  if (length != kUnknownLength && wordDecimal(text, length, value)) return TextNumber::Converted;
  return parseNumber(text, value);
}

}  // namespace kelpo::driver
