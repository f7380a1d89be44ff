/*
 * Parses the server's text replies without touching a socket: each reply is first cut at its first
 * NUL, then read as a leading decimal number and colon-separated fields. scanNumber does the digit
 * work, leadingNumber clamps it to int, and the greeting, status line and error message parsers
 * build on these two plus find(':'). Results that are string_views point into the payload passed
 * in and live only as long as it does.
 */
#include "reply.h"

#include <climits>

#include "msql.h"
#include "msql_wire.h"

namespace msql {

std::string_view replyText(std::string_view payload) {
  size_t nul = payload.find('\0');
  return nul == std::string_view::npos ? payload : payload.substr(0, nul);
}

namespace {
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

// Leading white space is the same six characters isspace accepts in the C locale; `end` gets the
// offset reached even without digits, so "-" gives 0 with end 1.
int64_t scanNumber(std::string_view text, size_t *end) {
  // Far beyond any int; reaching it ends the growth without overflow.
  constexpr int64_t kLimit = INT64_C(100000000000000000);
  size_t at = 0;
  while (at < text.size() && isSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  int64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // value is below 1e17 whenever it is multiplied, so the result is at most about 1e18 plus 9,
    // far inside int64; once it reaches kLimit it stays there, and negation cannot overflow
    // either.
    value = value < kLimit ? value * 10 + (text[at] - '0') : kLimit;
    ++at;
  }
  if (end != nullptr) *end = at;
  return negative ? -value : value;
}

int leadingNumber(std::string_view reply) {
  // The scan stops at a NUL as at any other non-digit, so the reply's text
  // need not be cut at its first NUL first.
  int64_t value = scanNumber(reply);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string errorTextOf(std::string_view reply) {
  std::string_view text = replyText(reply);
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return "Unknown MSQL error";
  // The cut comes before the newline check: the tests expect 159 characters from a 300-character
  // message, whose newline is lost with the excess, while a 158-character message keeps its
  // newline until pop_back.
  std::string message(text.substr(colon + 1, MSQL_ERROR_TEXT_SIZE - 1));
  if (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

Greeting parseGreeting(std::string_view payload) {
  std::string_view text = replyText(payload);
  Greeting greeting;
  // The error check comes first, so "-1:go away\n" is an ErrorReply even though it holds a colon.
  if (leadingNumber(text) == wire::kReplyError) {
    greeting.kind = Greeting::Kind::ErrorReply;
    return greeting;
  }
  size_t first = text.find(':');
  if (first == std::string_view::npos) {
    greeting.kind = Greeting::Kind::NoColon;
    return greeting;
  }
  greeting.kind = Greeting::Kind::Ok;
  // Example: "0:22:2.0.1\n" gives level 22 and version "2.0.1\n", the newline left for
  // versionTextOf to strip.
  greeting.protocolLevel = leadingNumber(text.substr(first + 1));
  size_t second = text.find(':', first + 1);
  if (second != std::string_view::npos) {
    greeting.hasVersion = true;
    greeting.version = text.substr(second + 1);
  }
  return greeting;
}

std::string versionTextOf(std::string_view version) {
  if (!version.empty() && version.back() == '\n') version.remove_suffix(1);
  return std::string(version.substr(0, kVersionTextLimit));
}

StatusLine parseStatusLine(std::string_view payload) {
  std::string_view text = replyText(payload);
  StatusLine status;
  status.leading = leadingNumber(text);
  size_t colon = text.find(':');
  // Only the first colon counts: "5:2\n" gives 5 and 2, "7:x\n" gives 7 and 0, and "1\n" keeps the
  // default 0.
  if (colon != std::string_view::npos) status.columns = leadingNumber(text.substr(colon + 1));
  return status;
}

}  // namespace msql
