#include "port_choice.h"

#include "reply.h"

namespace msql {

int chooseServerPort(std::optional<int> servicesPort, const char *tcpPortVariable) {
  // Read as the server's reply numbers are; a port no socket can have makes
  // the connect fail with the usual text.
  if (tcpPortVariable != nullptr) return leadingNumber(tcpPortVariable);
  return servicesPort.value_or(kDefaultServerPort);
}

}  // namespace msql
