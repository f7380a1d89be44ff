#include "connect_failure.h"

#include "msql.h"

namespace kelpo::msqladm {

namespace {

bool startsWith(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string connectFailureText(const std::string &host, int port, const std::string &libraryText) {
  std::string address = host + ":" + std::to_string(port);
  // The port's source is left out: msqladm names the port it was given.
  std::string reason = libraryText.substr(0, libraryText.find(MSQL_PORT_SOURCE_TEXT));
  // "<cannot connect> HOST:PORT (REASON)" and "<unknown host> (HOST)".
  std::string refused = std::string(MSQL_CANNOT_CONNECT_TEXT) + " " + address + " (";
  if (startsWith(reason, refused) && reason.size() > refused.size() && reason.back() == ')') {
    reason = reason.substr(refused.size(), reason.size() - refused.size() - 1);
  } else if (reason == std::string(MSQL_UNKNOWN_HOST_TEXT) + " (" + host + ")") {
    reason = MSQL_UNKNOWN_HOST_TEXT;
  }
  return "cannot connect to " + address + ": " + reason;
}

}  // namespace kelpo::msqladm
