// Request payloads: "<code>:<arguments>\n", and the login packet.
#pragma once

#include <string>
#include <string_view>

#include "status.h"

namespace msqlsrv {

struct Request {
  int code = 0;               // one of msql::wire::Request
  std::string_view argument;  // the text after the first colon, one newline removed
  std::string_view second;    // REQ_LIST_INDEX: the index name after the table name
};

// Parses a request for protocol level 22 or 6 (which lacks codes 11 and 12).
// A failure's message is meant for the client.
kelpo::StatusOr<Request> parseRequest(std::string_view payload, int level);

// The user name in a login packet: "x_" marks a name the client was given
// explicitly; without it the name came from the client's environment.
std::string parseLoginUser(std::string_view payload);

}  // namespace msqlsrv
