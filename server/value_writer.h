// The values of a row packet written straight into a buffer with room for
// them: "<length>:<bytes>", or "-2:" for NULL. Inline, with no string in
// between: they run for every value of every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace msqlsrv {

// The most bytes a value's encoding adds to the value itself: the digits of
// its length and the colon.
constexpr std::size_t kValuePrefixRoom = 21;
// The most bytes an integer value takes, its prefix included.
constexpr std::size_t kIntegerValueRoom = 23;

// msql::wire::kNullValueLength and its colon, written out.
constexpr char kNullValue[] = "-2:";
constexpr std::size_t kNullValueSize = sizeof kNullValue - 1;

inline char *writeNull(char *out) {
  std::memcpy(out, kNullValue, kNullValueSize);
  return out + kNullValueSize;
}

// The number of decimal digits of n.
inline std::size_t decimalDigits(uint64_t n) {
  std::size_t digits = 1;
  for (;;) {
    if (n < 10) return digits;
    if (n < 100) return digits + 1;
    if (n < 1000) return digits + 2;
    if (n < 10000) return digits + 3;
    n /= 10000;
    digits += 4;
  }
}

// The decimal digits of n, written backwards so that they end at `end`;
// two a step.
inline void writeDigitsBefore(char *end, uint64_t n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (n >= 100) {
    const auto pair = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (n >= 10) {
    const auto pair = static_cast<std::size_t>(n) * 2;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  } else {
    *--end = static_cast<char>('0' + n);
  }
}

// The decimal text of n; returns its end.
inline char *writeDecimal(char *out, uint64_t n) {
  char *end = out + decimalDigits(n);
  writeDigitsBefore(end, n);
  return end;
}

// "<size>:", the prefix of a value; most values are shorter than 100 bytes.
inline char *writeLength(char *out, std::size_t size) {
  if (size < 10) {
    out[0] = static_cast<char>('0' + size);
    out[1] = ':';
    return out + 2;
  }
  if (size < 100) {
    out[0] = static_cast<char>('0' + size / 10);
    out[1] = static_cast<char>('0' + size % 10);
    out[2] = ':';
    return out + 3;
  }
  out = writeDecimal(out, size);
  *out = ':';
  return out + 1;
}

// Copies n bytes. Values are mostly short, and fixed-size copies of their
// first and last bytes (overlapping in the middle) are a few moves where a
// call to memcpy costs more than the copy.
inline void copyBytes(char *to, const char *from, std::size_t n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 32) {
    std::memcpy(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// "<size>:<bytes>"; needs room for size + kValuePrefixRoom bytes.
inline char *writeValue(char *out, const char *data, std::size_t size) {
  out = writeLength(out, size);
  copyBytes(out, data, size);
  return out + size;
}

// The magnitude of an integer as unsigned: the lowest value has no
// positive twin.
inline uint64_t magnitudeOf(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The decimal text of an integer, the digits SQLite would write; needs 20
// bytes. Returns its end.
inline char *writeInteger(char *out, int64_t value) {
  if (value < 0) *out++ = '-';
  return writeDecimal(out, magnitudeOf(value));
}

// An integer as a value, the text writeInteger writes and its prefix; needs
// kIntegerValueRoom bytes.
inline char *writeIntegerValue(char *out, int64_t value) {
  const uint64_t magnitude = magnitudeOf(value);
  const std::size_t digits = decimalDigits(magnitude);
  out = writeLength(out, digits + (value < 0 ? 1 : 0));
  if (value < 0) *out++ = '-';
  char *end = out + digits;
  writeDigitsBefore(end, magnitude);
  return end;
}

}  // namespace msqlsrv
