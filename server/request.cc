#include "request.h"

namespace msqlsrv {
namespace {

std::string_view withoutNewline(std::string_view s) {
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<Request> parseRequest(std::string_view payload, int level, std::string &error) {
  std::size_t i = 0;
  int code = 0;
  while (i < payload.size() && payload[i] >= '0' && payload[i] <= '9' && i < 6) {
    code = code * 10 + (payload[i] - '0');
    ++i;
  }
  if (i == 0) {
    error = "Bad request";
    return std::nullopt;
  }
  int highest = level == 6 ? REQ_SHUTDOWN : REQ_SERVER_STATS;
  if (code < REQ_QUIT || code > highest) {
    error = "Unknown command";
    return std::nullopt;
  }
  Request request;
  request.code = code;
  std::string_view rest = payload.substr(i);
  if (!rest.empty() && rest.front() == ':') {
    rest.remove_prefix(1);
  } else if (!rest.empty() && rest != "\n") {
    error = "Bad request";
    return std::nullopt;
  }
  request.argument = withoutNewline(rest);
  if (code == REQ_LIST_INDEX) {
    std::size_t colon = request.argument.find(':');
    if (colon == std::string_view::npos) {
      error = "Bad request: table and index name expected";
      return std::nullopt;
    }
    request.second = request.argument.substr(colon + 1);
    request.argument = request.argument.substr(0, colon);
  }
  return request;
}

std::string parseLoginUser(std::string_view payload) {
  std::string_view name = withoutNewline(payload);
  if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
  if (name.substr(0, 2) == "x_") name.remove_prefix(2);
  if (name.size() > 63) name = name.substr(0, 63);
  return std::string(name);
}

}  // namespace msqlsrv
