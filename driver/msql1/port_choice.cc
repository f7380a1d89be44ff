#include "port_choice.h"

#include "reply.h"

namespace msql {

ServerPort chooseServerPort(std::optional<int> servicesPort, const char *tcpPortVariable) {
  // Read as the server's reply numbers are; a port no socket can have makes
  // the connect fail with the usual text.
  if (tcpPortVariable != nullptr) return {leadingNumber(tcpPortVariable), "MSQL_TCP_PORT"};
  if (servicesPort) return {*servicesPort, "the services entry msql/tcp"};
  return {kDefaultServerPort, kDefaultPortSource};
}

}  // namespace msql
