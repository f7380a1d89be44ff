// The server port of the 1.x library, which has no configuration file.
#include <netdb.h>
#include <netinet/in.h>

#include <cstdlib>
#include <optional>

#include "msql_internal.h"
#include "port_choice.h"

namespace msql {

namespace {

std::optional<int> servicesPort() {
  servent entry{};
  servent *found = nullptr;
  char buffer[1024];
  if (::getservbyname_r("msql", "tcp", &entry, buffer, sizeof buffer, &found) != 0 ||
      found == nullptr)
    return std::nullopt;
  return ntohs(static_cast<uint16_t>(found->s_port));
}

}  // namespace

std::optional<ServerPort> serverPort() {
  return chooseServerPort(servicesPort(), std::getenv("MSQL_TCP_PORT"));
}

}  // namespace msql
