// What a connect call learns from its arguments: the values of one server
// login, each cut to the size of its field.
#pragma once

#include <string>
#include <string_view>

namespace kelpo::driver {

constexpr size_t kUserLimit = 31;
constexpr size_t kDatabaseLimit = 63;
constexpr size_t kHostLimit = 63;
constexpr size_t kPasswordLimit = 31;
// Longer than any port: the client library judges the text.
constexpr size_t kPortLimit = 15;
// Longer than any number a setting takes: the setting's reader judges it.
constexpr size_t kSettingLimit = 31;

struct ConnectValues {
  std::string user;
  std::string database;
  std::string host;         // may end in ":port"
  std::string port;         // as given by a Port key or PORT keyword; empty: none
  std::string password;     // accepted, never sent: the login takes no password
  std::string maxResultMB;  // as a MaxResultMB key or keyword gives it; empty: none
};

// The first `limit` characters of `text`.
inline std::string cutTo(std::string_view text, size_t limit) {
  return std::string(text.substr(0, limit));
}

// The host argument of the client's open: the host, with the port behind a
// ":" when one is given apart (it replaces a port written with the host).
inline std::string serverAddress(const ConnectValues &values) {
  if (values.port.empty()) return values.host;
  std::string host = values.host.substr(0, values.host.rfind(':'));
  return host + ":" + values.port;
}

}  // namespace kelpo::driver
