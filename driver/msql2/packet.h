// Request texts and the check of a received packet length, without any
// socket; the framing itself is the wire header's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "msql_wire.h"

namespace msql {

enum class LengthVerdict { Ok, Negative, TooLarge };
inline LengthVerdict checkLength(int32_t length) {
  if (length < 0) return LengthVerdict::Negative;
  if (static_cast<uint32_t>(length) > wire::kMaxPayload) return LengthVerdict::TooLarge;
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
