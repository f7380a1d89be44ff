// Packet framing and request texts, without any socket: a packet is a
// four-byte little-endian length followed by that many payload bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "msql.h"

namespace msql {

void encodeLength(uint32_t length, char *header);
// The length is read as a signed number: a peer's top bit makes it negative.
// Inline: it runs once per row received.
inline int32_t decodeLength(const char *header) {
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<uint32_t>(static_cast<unsigned char>(header[i])) << (8 * i);
  return static_cast<int32_t>(length);
}

enum class LengthVerdict { Ok, Negative, TooLarge };
inline LengthVerdict checkLength(int32_t length) {
  if (length < 0) return LengthVerdict::Negative;
  if (length > MSQL_MAX_PAYLOAD) return LengthVerdict::TooLarge;
  return LengthVerdict::Ok;
}

// Writes "code:arg:arg\n" ("code:\n" without arguments) into `out`. Returns
// the length written, or -1 when it does not fit in `capacity` bytes.
long formatRequest(char *out, size_t capacity, int code,
                   std::initializer_list<std::string_view> args);

// The login packet: "x_<user>\n" for a caller's user name, otherwise the
// login name of the process owner (`envUser`, or the library's fallback
// name) and a newline.
long formatLogin(char *out, size_t capacity, const char *user, const char *envUser);

}  // namespace msql
