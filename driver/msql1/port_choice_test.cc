// The 1.x port rule, and the lookup it is fed from.
#include "port_choice.h"

#include <netdb.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "msql_internal.h"

namespace msql {
namespace {

TEST(Msql1ServerPort, EnvironmentOverridesServicesEntryWhichOverridesTheDefault) {
  struct Case {
    std::optional<int> services;
    const char *variable;
    int port;
    const char *source;
  } cases[] = {
      {std::nullopt, nullptr, 4333, "the default"},
      {1111, nullptr, 1111, "the services entry msql/tcp"},
      {1111, "1112", 1112, "MSQL_TCP_PORT"},
      {std::nullopt, "1112", 1112, "MSQL_TCP_PORT"},
      {std::nullopt, " 2000x", 2000, "MSQL_TCP_PORT"},  // read as the server's numbers are
      {1111, "", 0, "MSQL_TCP_PORT"},                   // set but empty: no usable port
  };
  for (const Case &c : cases) {
    ServerPort chosen = chooseServerPort(c.services, c.variable);
    EXPECT_EQ(chosen.number, c.port) << (c.variable ? c.variable : "(unset)");
    EXPECT_EQ(chosen.source, c.source) << (c.variable ? c.variable : "(unset)");
  }
}

// A services entry cannot be arranged without touching /etc; the lookup is
// shown with whatever the system has.
TEST(Msql1ServerPort, LooksTheSystemAndTheEnvironmentUp) {
  ::unsetenv("MSQL_TCP_PORT");
  servent *entry = ::getservbyname("msql", "tcp");
  int expected = entry != nullptr ? ntohs(static_cast<uint16_t>(entry->s_port)) : 4333;
  EXPECT_EQ(serverPort()->number, expected);
  ::setenv("MSQL_TCP_PORT", "1112", 1);
  EXPECT_EQ(serverPort()->number, 1112);
  ::unsetenv("MSQL_TCP_PORT");
}

}  // namespace
}  // namespace msql
