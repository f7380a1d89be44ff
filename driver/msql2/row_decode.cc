/*
 * Reads row packets without a socket. splitRow walks the payload once: for each value, readLength
 * takes its decimal length, the colon after it is found, and a view of the bytes that follow (or
 * NULL) is recorded, while the bytes for NUL-terminated copies are totalled. decodeRow sizes a
 * scratch array, calls splitRow and turns its views into optional string views. rowErrorText gives
 * the message a caller reports for each failure.
 */
#include "row_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "msql.h"
#include "msql_wire.h"
#include "reply.h"

namespace msql {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A value's length as scanNumber reads it (white space, sign, digits,
// saturating far above any payload size), without leaving the payload.
inline int64_t readLength(const char *at, const char *end, const char **digitsEnd) {
  // Past this cap, further digits leave the value at the cap, so "99999999999999999999" reads as
  // 10^17 instead of overflowing, and then fails as PastEnd.
  constexpr int64_t kLimit = INT64_C(100000000000000000);
  bool negative = false;
  // Servers write the digits right away; blanks and a sign are the rare case.
  if (at<end &&static_cast<unsigned char>(*at - '0')> 9) {
    while (at < end && isSpace(*at)) ++at;
    if (at < end && (*at == '-' || *at == '+')) negative = *at++ == '-';
  }
  int64_t value = 0;
  while (at < end && static_cast<unsigned char>(*at - '0') <= 9) {
    value = value < kLimit ? value * 10 + (*at - '0') : kLimit;
    ++at;
  }
  *digitsEnd = at;
  return negative ? -value : value;
}

}  // namespace

RowError splitRow(std::string_view payload, int width, RowValue *values, size_t *textBytes) {
  const char *at = payload.data();
  const char *end = at + payload.size();
  size_t bytes = 0;
  for (int i = 0; i < width; ++i) {
    // Running out of payload before `width` values fails; a width of 0 or less returns None with
    // zero bytes.
    if (at >= end) return RowError::TooFewValues;
    const char *digitsEnd;
    int64_t length = readLength(at, end, &digitsEnd);
    const char *colon = digitsEnd;  // almost always right behind the digits
    // When no colon follows the digits, the first colon further on is used; with none left, as for
    // the second value of "2:ab-2", the row fails.
    if (colon == end || *colon != ':') {
      colon = static_cast<const char *>(
          std::memchr(digitsEnd, ':', static_cast<size_t>(end - digitsEnd)));
      if (colon == nullptr) return RowError::MissingColon;
    }
    const char *start = colon + 1;
    if (length == wire::kNullValueLength) {
      values[i] = RowValue{nullptr, 0, true};
      at = start;
      continue;
    }
    if (length < 0) return RowError::BadLength;
    // Negatives are already gone, so the unsigned compare is exact.
    if (static_cast<uint64_t>(length) > static_cast<uint64_t>(end - start))
      return RowError::PastEnd;
    values[i] = RowValue{start, static_cast<size_t>(length), false};
    // The +1 is each copy's NUL: "5:hello-2:" totals 6, since NULL adds nothing.
    bytes += static_cast<size_t>(length) + 1;
    // Bytes left after the last value are never examined.
    at = start + length;
  }
  *textBytes = bytes;
  return RowError::None;
}

RowError decodeRow(std::string_view payload, int width,
                   std::vector<std::optional<std::string_view>> *values) {
  values->clear();
  // Every value takes at least one byte: no more can be found than that.
  std::vector<RowValue> split(
      std::min(width > 0 ? static_cast<size_t>(width) : 0, payload.size() + 1));
  size_t textBytes = 0;
  RowError error = splitRow(payload, width, split.data(), &textBytes);
  if (error != RowError::None) return error;
  // On success, split holds exactly `width` entries.
  for (const RowValue &value : split) {
    if (value.null)
      values->push_back(std::nullopt);
    else
      values->push_back(std::string_view(value.data, value.size));
  }
  return RowError::None;
}

const char *rowErrorText(RowError error) {
  switch (error) {
    case RowError::None: return "";
    case RowError::MissingColon: return "Bad row received from server (value without colon)";
    case RowError::BadLength: return "Bad row received from server (negative value length)";
    case RowError::PastEnd: return "Bad row received from server (value runs past the packet)";
    case RowError::TooFewValues: return "Bad row received from server (too few values)";
  }
  // Reached only for values outside the enumerators.
  return "Bad row received from server";
}

}  // namespace msql
