/*
 * Runs a table of host arguments through parseServerAddress and compares all three fields.
 */
#include "server_address.h"

#include <gtest/gtest.h>

namespace msql {
namespace {

TEST(ServerAddressTest, HostAndOptionalPort) {
  struct Case {
    const char *text;
    const char *host;
    std::optional<int> port;
    bool valid;
  } cases[] = {
      {"dbhost", "dbhost", std::nullopt, true},
      {"", "", std::nullopt, true},
      {"db.example.org:2000", "db.example.org", 2000, true},
      {"127.0.0.1:65535", "127.0.0.1", 65535, true},
      {":1114", "", 1114, true},
      {"dbhost:", "dbhost", std::nullopt, false},
      {"dbhost:0", "dbhost", std::nullopt, false},
      {"dbhost:65536", "dbhost", std::nullopt, false},
      {"dbhost:99999999999999999999", "dbhost", std::nullopt, false},
      {"dbhost:12ab", "dbhost", std::nullopt, false},
      {"dbhost:-1", "dbhost", std::nullopt, false},
      {"dbhost: 2000", "dbhost", std::nullopt, false},
  };
  // An invalid address must still carry its host and no port; a space before the port, a sign, 0
  // and 65536 all make it invalid.
  for (const Case &c : cases) {
    ServerAddress address = parseServerAddress(c.text);
    EXPECT_EQ(address.valid, c.valid) << c.text;
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace msql
