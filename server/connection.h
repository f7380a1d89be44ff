// One client connection: greeting, login, then requests until QUIT or hang-up.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "database_registry.h"
#include "msql_wire.h"

namespace msqlsrv {

// What every connection shares: settings, counters and the way to stop.
struct ServerContext {
  std::string dataDir;
  int level = msql::wire::kLevel2;
  std::set<std::string> admins;
  bool adminAnywhere = false;  // administration from any peer, not only loopback
  int maxConnections = 0;
  // Time limits; zero is none.
  std::chrono::milliseconds loginTimeout{0};
  std::chrono::milliseconds idleTimeout{0};
  std::chrono::milliseconds sendTimeout{0};
  std::chrono::milliseconds statementTimeout{0};
  std::string version;
  std::unique_ptr<DatabaseRegistry> databases;
  std::atomic<bool> stopping{false};
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::atomic<uint64_t> connections{0};
  std::atomic<uint64_t> activeConnections{0};
  std::atomic<uint64_t> queries{0};
  // For tests only: the request (counted over all clients, from 1) whose
  // handling throws std::bad_alloc, to show that such a failure ends only
  // its own connection; zero never.
  std::atomic<long long> requestsUntilFailureForTest{0};
  std::function<void()> requestStop;
};

// The time by which a connection must have read what it is reading (a
// login, or a request it has begun), in steady-clock milliseconds; zero
// while it waits for nothing in particular. The listener shuts down a
// connection past it, so a client that trickles bytes is bounded as a
// whole, not per receive call.
using ReadDeadline = std::atomic<long long>;
long long steadyMilliseconds();

// How a connection was let in: within the connection limit, or on the one
// slot past it that is kept for an administrator.
enum class Admission { Regular, AdministratorOnly };

// Serves the client on `fd` until it leaves; does not close `fd`. One let in
// for an administrator only is refused after its login unless it is one.
// A failure in its work (std::bad_alloc or any other std::exception) ends
// this connection with a one-line error, never the server.
void serveConnection(int fd, ServerContext &context, ReadDeadline &deadline,
                     Admission admission = Admission::Regular);

// Answers a client that will not be served with an error reply, without
// waiting for it, and closes `fd`.
void refuseConnection(int fd, std::string_view message);

// Whether a peer address is this host's loopback (127.0.0.0/8, ::1, or an
// IPv4 loopback address mapped into IPv6).
bool isLoopbackPeer(const sockaddr_storage &peer);

}  // namespace msqlsrv
