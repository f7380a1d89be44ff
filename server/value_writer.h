// The values of a row packet written straight into a buffer with room for
// them: "<length>:<bytes>", or "-2:" for NULL. Inline, with no string in
// between: they run for every value of every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "value_copy.h"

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

// The number of decimal digits of n: a guess from its bit length, then one
// comparison.
inline std::size_t decimalDigits(uint64_t n) {
  static constexpr uint64_t kPowers[] = {UINT64_C(1),
                                         UINT64_C(10),
                                         UINT64_C(100),
                                         UINT64_C(1000),
                                         UINT64_C(10000),
                                         UINT64_C(100000),
                                         UINT64_C(1000000),
                                         UINT64_C(10000000),
                                         UINT64_C(100000000),
                                         UINT64_C(1000000000),
                                         UINT64_C(10000000000),
                                         UINT64_C(100000000000),
                                         UINT64_C(1000000000000),
                                         UINT64_C(10000000000000),
                                         UINT64_C(100000000000000),
                                         UINT64_C(1000000000000000),
                                         UINT64_C(10000000000000000),
                                         UINT64_C(100000000000000000),
                                         UINT64_C(1000000000000000000),
                                         UINT64_C(10000000000000000000)};
  const uint64_t m = n | 1;  // 0 has one digit, as 1 has
  const auto bits = static_cast<std::size_t>(64 - __builtin_clzll(m));
  const std::size_t guess = (bits * 1233) >> 12;  // floor(log10(2^bits)): 1233/4096 ~ log10(2)
  return guess + (m < kPowers[guess] ? 0 : 1);
}

// The decimal digits of n, written backwards so that they end at `end`;
// two a step, in 32 bits once the rest fits.
inline void writeDigitsBefore(char *end, uint64_t n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (n > UINT32_MAX) {
    const uint64_t rest = n / 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * (n - rest * 100), 2);
    n = rest;
  }
  auto m = static_cast<uint32_t>(n);
  while (m >= 100) {
    const uint32_t rest = m / 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * (m - rest * 100), 2);
    m = rest;
  }
  if (m >= 10) {
    std::memcpy(end - 2, kPairs + 2 * m, 2);
  } else {
    end[-1] = static_cast<char>('0' + m);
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

// "<size>:<bytes>"; needs room for size + kValuePrefixRoom bytes.
inline char *writeValue(char *out, const char *data, std::size_t size) {
  out = writeLength(out, size);
  msql::wire::copyValueBytes(out, data, size);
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
