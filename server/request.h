// Request payloads: "<code>:<arguments>\n", and the login packet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace msqlsrv {

enum RequestCode {
  REQ_QUIT = 1,
  REQ_USE_DB = 2,
  REQ_QUERY = 3,
  REQ_LIST_DBS = 4,
  REQ_LIST_TABLES = 5,
  REQ_LIST_FIELDS = 6,
  REQ_CREATE_DB = 7,
  REQ_DROP_DB = 8,
  REQ_RELOAD_ACL = 9,
  REQ_SHUTDOWN = 10,
  REQ_LIST_INDEX = 11,
  REQ_SERVER_STATS = 12,
};

struct Request {
  int code = 0;
  std::string_view argument;  // the text after the first colon, one newline removed
  std::string_view second;    // REQ_LIST_INDEX: the index name after the table name
};

// Parses a request for protocol level 22 or 6 (which lacks codes 11 and 12).
// On failure returns nothing and sets `error` to a message for the client.
std::optional<Request> parseRequest(std::string_view payload, int level, std::string &error);

// The user name in a login packet: "x_" marks a name the client was given
// explicitly; without it the name came from the client's environment.
std::string parseLoginUser(std::string_view payload);

}  // namespace msqlsrv
