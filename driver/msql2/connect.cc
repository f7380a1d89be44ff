// Opening a connection (greeting and login), selecting a database, closing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "client_state.h"
#include "host_lookup.h"
#include "msql_internal.h"
#include "packet.h"
#include "reply.h"
#include "server_address.h"
#include "socket_wait.h"

namespace msql {

namespace {

// Where msqlOpenServer connects without a host name.
constexpr char kDefaultHost[] = "localhost";

void storeText(char (&target)[kInfoTextSize], const std::string &text) {
  std::snprintf(target, sizeof target, "%s", text.c_str());
}

ConnectOutcome connectTo(int sock, in_addr address, int port, const Deadline &deadline) {
  if (port <= 0 || port > kHighestPort) {
    errno = EINVAL;  // a configured port that no socket can have
    return ConnectOutcome::Failed;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr = address;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  return connectWithin(sock, reinterpret_cast<sockaddr *>(&peer), sizeof peer, deadline);
}

// Reads a packet during the opening; false (connection ended, error text
// set) when the connection is lost or the packet is an error reply.
bool readOpeningReply(Connection &conn) {
  if (conn.readPacket() <= 0) {
    endConnection(conn, EndReason::Lost);
    return false;
  }
  if (leadingNumber(conn.lastPayload()) == wire::kReplyError) {
    setErrorFromReply(conn.lastPayload());
    endConnection(conn, EndReason::Refused);
    return false;
  }
  return true;
}

// Greeting and login on a connected socket; the descriptor, or -1 with the
// connection ended.
int greetAndLogin(Connection &conn, const char *user) {
  ClientState &state = clientState();
  if (!readOpeningReply(conn)) return -1;
  Greeting greeting = parseGreeting(conn.lastPayload());
  if (greeting.kind == Greeting::Kind::NoColon) {
    setError("Bad packet received from server");
    endConnection(conn, EndReason::Refused);
    return -1;
  }
  if (greeting.protocolLevel != MSQL_PROTOCOL_LEVEL) {
    setError("Protocol mismatch. Server Version = %d Client Version = %d", greeting.protocolLevel,
             MSQL_PROTOCOL_LEVEL);
    endConnection(conn, EndReason::Refused);
    return -1;
  }
  msqlTrace(DEBUG_API, "mSQL protocol version - API=%d, server=%d\n", MSQL_PROTOCOL_LEVEL,
            greeting.protocolLevel);
  state.serverProtocolLevel = greeting.protocolLevel;
  if (greeting.hasVersion) {
    std::string version(greeting.version);
    msqlTrace(DEBUG_API, "Server greeting = '%s'\n", version.c_str());
    storeText(state.serverVersionText, versionTextOf(version));
  } else {
    storeText(state.serverVersionText, "Error in server handshake!");
  }

  long length = formatLogin(state.payloadArea(), wire::kMaxPayload, user, std::getenv("USER"));
  if (length < 0) {
    setError("User name too long (more than %d bytes)", MSQL_MAX_PAYLOAD);
    endConnection(conn, EndReason::Refused);
    return -1;
  }
  if (conn.writePacket(static_cast<size_t>(length)) != 0) {
    endConnection(conn, EndReason::Lost);
    return -1;
  }
  if (!readOpeningReply(conn)) return -1;
  conn.handToOwner();
  return conn.socket();
}

int openServer(const char *host, const char *user) {
  ClientState &state = clientState();
  clearError();
  if (!state.debugSwitchesRead) {
    state.debugSwitchesRead = true;
    readDebugSwitches();
  }
  ServerAddress address = parseServerAddress(host != nullptr ? host : "");
  if (!address.valid) {
    setError("Bad port in MSQL server address (%s)", host);
    return -1;
  }
  if (address.host.empty()) address.host = kDefaultHost;
  host = address.host.c_str();
  // A port given with the host wins over the configured one, and then
  // msql.conf need not be read at all.
  std::optional<ServerPort> port =
      address.port ? ServerPort{*address.port, kHostPortSource} : serverPort();
  if (!port) return -1;
  storeText(state.hostText, address.host + " via TCP/IP");
  msqlTrace(DEBUG_API, "Server name = %s.  Using TCP sock (%d)\n", host, port->number);

  int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    setError("Can't create IP socket");
    return -1;
  }
  int on = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  // A request leaves in one send and waits for its reply: nothing to gather.
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  // One limit for the name lookup, connect, greeting and login together.
  Deadline deadline = Deadline::after(connectLimitMs());
  // Until connected the descriptor is a bare socket, not yet a connection.
  in_addr ip{};
  switch (lookUpHost(host, deadline, &ip)) {
    case LookupOutcome::Found: break;
    case LookupOutcome::NotFound:
      setError("%s (%s)", MSQL_UNKNOWN_HOST_TEXT, host);
      ::close(sock);
      return -1;
    case LookupOutcome::TimedOut:
      setError("%s", MSQL_TIMED_OUT_TEXT);
      ::close(sock);
      return -1;
  }
  ConnectOutcome connected = connectTo(sock, ip, port->number, deadline);
  if (connected != ConnectOutcome::Connected) {
    int error = errno;
    // Host and port as a data source may give them, why, and where the port
    // came from: the standard error line below is lost on applications
    // without a console, and a port from a forgotten msql.conf is a common
    // surprise. The source comes last, where a long path may be cut.
    if (connected == ConnectOutcome::TimedOut) {
      setError("%s (connecting to %s:%d)%s%s", MSQL_TIMED_OUT_TEXT, host, port->number,
               MSQL_PORT_SOURCE_TEXT, port->source.c_str());
    } else {
      setError("%s %s:%d (%s)%s%s", MSQL_CANNOT_CONNECT_TEXT, host, port->number,
               std::strerror(error), MSQL_PORT_SOURCE_TEXT, port->source.c_str());
      std::fprintf(stderr, "Connect: %s\n", std::strerror(error));
    }
    ::close(sock);
    return -1;
  }
  msqlTrace(DEBUG_API, "Connection socket = %d\n", sock);
  Connection *conn = state.connections.open(sock);
  if (conn == nullptr) {
    setError("%s", kConnectionOutOfMemoryText);
    ::close(sock);
    return -1;
  }
  conn->startCall(deadline);
  return greetAndLogin(*conn, user);
}

int useDB(Connection &conn, const char *name) {
  if (name == nullptr) name = "";
  msqlTrace(DEBUG_API, "Select Database = \"%s\"\n", name);
  clearError();
  if (sendRequest(conn, wire::REQ_USE_DB, {name}) != 0) return -1;
  return checkReply(conn) == 0 ? 0 : -1;
}

void closeServer(Connection &conn) {
  if (!conn.lost()) {  // a lost connection has nothing more to say to the server
    long length = formatRequest(clientState().payloadArea(), wire::kMaxPayload, wire::REQ_QUIT, {});
    conn.writePacket(static_cast<size_t>(length));  // no reply is awaited
  }
  endConnection(conn, EndReason::Closed);
}

}  // namespace
}  // namespace msql

int msqlOpenServer(const char *host, const char *user) { return msql::openServer(host, user); }

int msqlUseDB(int sock, const char *name) {
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? -1 : msql::useDB(*conn, name);
}

void msqlCloseServer(int sock) {
  msql::Connection *conn = msql::connectionFor(sock);
  if (conn != nullptr) {
    // The closing request keeps to the connect limit, and never waits
    // without one: no answer is awaited, and a server that has stopped
    // reading must not hold the caller.
    int limit = msql::connectLimitMs();
    conn->startCall(
        msql::Deadline::after(limit > 0 ? limit : msql::clientState().defaultConnectLimitMs));
    msql::closeServer(*conn);
  } else {
    ::close(sock);  // no memory for its record: still let the descriptor go
  }
}

const char *msqlServerVersionText() { return msql::clientState().serverVersionText; }
const char *msqlHostText() { return msql::clientState().hostText; }
int msqlProtocolLevel() { return msql::clientState().serverProtocolLevel; }
