// The host argument of msqlOpenServer: a host name or dotted address,
// optionally followed by ":" and a port ("dbhost:2000", ":2000").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace msql {

constexpr int kHighestPort = 65535;

struct ServerAddress {
  std::string host;         // empty: the library's default host
  std::optional<int> port;  // none: the configured port
  bool valid = true;        // false: a ":" followed by no port a socket can have
};

// The port msqlOpenServer connects to and where it came from, so that a
// failed connect can say why it tried that port.
struct ServerPort {
  int number;
  std::string source;  // "the default", "msql.conf line 3 of /etc/kelpo/msql.conf", ...
};
constexpr char kDefaultPortSource[] = "the default";
// A port written with the host: in the driver, the data source's (its Port
// key or keyword, or a host written "host:port").
constexpr char kHostPortSource[] = "the data source";

// The text after the last ":" is the port: 1 to 65535 in decimal digits.
// Anything else there makes the address invalid rather than a host name,
// so that a mistyped port is reported as such.
ServerAddress parseServerAddress(std::string_view text);

}  // namespace msql
