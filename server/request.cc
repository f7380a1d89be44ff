/*
 * Turns a request payload into its numeric code and argument text, and a login packet into a user
 * name.
 */
#include "request.h"

#include "msql_wire.h"

namespace msqlsrv {
namespace {

namespace wire = msql::wire;

// Digits read of a request code; no code comes near it.
constexpr std::size_t kMostCodeDigits = 6;
// Longer user names are cut to this length.
constexpr std::size_t kLongestUserName = 63;

std::string_view withoutNewline(std::string_view s) {
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

}  // namespace

kelpo::StatusOr<Request> parseRequest(std::string_view payload, int level) {
  std::size_t i = 0;
  int code = 0;
  // Six digits at most keep code below a million, so it cannot overflow; "99999999:" reads as
  // 999999 and fails as unknown.
  while (i < payload.size() && payload[i] >= '0' && payload[i] <= '9' && i < kMostCodeDigits) {
    code = code * 10 + (payload[i] - '0');
    ++i;
  }
  if (i == 0) return kelpo::Status::failure("Bad request");
  if (code < wire::REQ_QUIT || code > wire::lastRequest(level))
    return kelpo::Status::failure("Unknown command");
  Request request;
  request.code = code;
  std::string_view rest = payload.substr(i);
  // After the code comes a colon, a lone newline as in "4\n", or nothing; "3x\n" is refused.
  if (!rest.empty() && rest.front() == ':') {
    rest.remove_prefix(1);
  } else if (!rest.empty() && rest != "\n") {
    return kelpo::Status::failure("Bad request");
  }
  // Both views point into payload, which must outlive the Request.
  request.argument = withoutNewline(rest);
  if (code == wire::REQ_LIST_INDEX) {
    std::size_t colon = request.argument.find(':');
    if (colon == std::string_view::npos)
      return kelpo::Status::failure("Bad request: table and index name expected");
    // Split at the first colon: "tab:idx" gives table "tab", index "idx".
    request.second = request.argument.substr(colon + 1);
    request.argument = request.argument.substr(0, colon);
  }
  return request;
}

std::string parseLoginUser(std::string_view payload) {
  std::string_view name = withoutNewline(payload);
  if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
  // The marker comes off before the cut to 63 bytes.
  if (name.substr(0, 2) == "x_") name.remove_prefix(2);
  if (name.size() > kLongestUserName) name = name.substr(0, kLongestUserName);
  return std::string(name);
}

}  // namespace msqlsrv
