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
  std::string reason = libraryText;
  // "<cannot connect> HOST:PORT (REASON)" and "<unknown host> (HOST)".
  std::string refused = std::string(MSQL_CANNOT_CONNECT_TEXT) + " " + address + " (";
  if (startsWith(libraryText, refused) && libraryText.size() > refused.size() &&
      libraryText.back() == ')') {
    reason = libraryText.substr(refused.size(), libraryText.size() - refused.size() - 1);
  } else if (libraryText == std::string(MSQL_UNKNOWN_HOST_TEXT) + " (" + host + ")") {
    reason = MSQL_UNKNOWN_HOST_TEXT;
  }
  return "cannot connect to " + address + ": " + reason;
}

}  // namespace kelpo::msqladm
