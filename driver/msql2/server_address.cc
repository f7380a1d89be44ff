/*
 * Splits a host argument at its last colon into a host and a decimal port, marking the address
 * invalid when the port text is empty, non-numeric or out of range.
 */
#include "server_address.h"

namespace msql {

ServerAddress parseServerAddress(std::string_view text) {
  ServerAddress address;
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    address.host = std::string(text);
    return address;
  }
  address.host = std::string(text.substr(0, colon));
  std::string_view digits = text.substr(colon + 1);
  long port = 0;
  for (char c : digits) {
    // Stopping once the value passes 65535 keeps long digit strings from overflowing `port`.
    if (c < '0' || c > '9' || port > kHighestPort) {
      address.valid = false;
      return address;
    }
    port = port * 10 + (c - '0');
  }
  if (digits.empty() || port < 1 || port > kHighestPort) {
    address.valid = false;
    return address;
  }
  address.port = static_cast<int>(port);
  return address;
}

}  // namespace msql
