// The line msqladm prints when it cannot reach the server.
#pragma once

#include <string>

namespace kelpo::msqladm {

// "cannot connect to HOST:PORT: REASON". REASON is the client library's error
// text; where that text names the server as well, only its reason is kept,
// so that the line names the server once.
std::string connectFailureText(const std::string &host, int port, const std::string &libraryText);

}  // namespace kelpo::msqladm
