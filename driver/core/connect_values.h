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

struct ConnectValues {
  std::string user;
  std::string database;
  std::string host;
  std::string password;  // accepted, never sent: the login takes no password
};

// The first `limit` characters of `text`.
inline std::string cutTo(std::string_view text, size_t limit) {
  return std::string(text.substr(0, limit));
}

}  // namespace kelpo::driver
