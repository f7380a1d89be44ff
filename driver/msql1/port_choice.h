// Which port the 1.x client connects to, decided without touching the
// system: the caller looks the services entry and the environment up.
#pragma once

#include <optional>

#include "msql_wire.h"
#include "server_address.h"

namespace msql {

constexpr int kDefaultServerPort = wire::kDefaultPortLevel1;

// 4333; the port of the services entry "msql"/tcp when there is one; the
// value of MSQL_TCP_PORT, read as a decimal number, when the variable is set
// (null when it is not), overriding both; with where it came from.
ServerPort chooseServerPort(std::optional<int> servicesPort, const char *tcpPortVariable);

}  // namespace msql
