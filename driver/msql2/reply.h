// Reading the text replies of the server, without any socket: the leading
// number, the message of an error reply, the greeting and the status line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace msql {

// A reply is text: it ends at its first NUL byte, if it has one.
std::string_view replyText(std::string_view payload);

// Reads a decimal number as atoi does (white space, optional sign, digits;
// no digits give 0), saturating instead of overflowing. `end`, when given,
// receives the offset just past the digits.
int64_t scanNumber(std::string_view text, size_t *end = nullptr);

// The leading number of a reply, limited to the range of int.
int leadingNumber(std::string_view reply);

// The message of an error reply: the text after the first colon, cut to
// MSQL_ERROR_TEXT_SIZE - 1 characters, without one trailing newline; "Unknown MSQL error" when
// the reply has no colon.
std::string errorTextOf(std::string_view reply);

struct Greeting {
  enum class Kind { Ok, ErrorReply, NoColon } kind = Kind::NoColon;
  int protocolLevel = 0;
  bool hasVersion = false;
  std::string_view version;  // as received, after the second colon
};
Greeting parseGreeting(std::string_view payload);

// The longest version text kept, without its NUL.
constexpr size_t kVersionTextLimit = 79;

// The stored form of a greeting's version text: one trailing newline
// removed, cut to kVersionTextLimit characters.
std::string versionTextOf(std::string_view version);

struct StatusLine {
  int leading = 0;
  int columns = 0;  // 0 when the line has no colon
};
StatusLine parseStatusLine(std::string_view payload);

}  // namespace msql
