// One client connection: greeting, login, then requests until QUIT or hang-up.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "msql_wire.h"

namespace msqlsrv {

// What every connection shares: settings, counters and the way to stop.
struct ServerContext {
  std::string dataDir;
  int level = msql::wire::kLevel2;
  std::set<std::string> admins;
  std::string version;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::atomic<uint64_t> connections{0};
  std::atomic<uint64_t> activeConnections{0};
  std::atomic<uint64_t> queries{0};
  std::function<void()> requestStop;
};

// Serves the client on `fd` until it leaves; does not close `fd`.
void serveConnection(int fd, ServerContext &context);

}  // namespace msqlsrv
