// Opening a connection (greeting and login), selecting a database, closing.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "msql_internal.h"
#include "packet.h"
#include "reply.h"

namespace msql {

char hostText[80];
char serverVersionText[80];
int serverProtocolLevel;
int currentSocket;

namespace {

void storeText(char (&target)[80], const std::string &text) {
  std::snprintf(target, sizeof target, "%s", text.c_str());
}

bool resolveHost(const char *host, in_addr *address) {
  if (::inet_pton(AF_INET, host, address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *address = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return true;
}

bool connectTo(int sock, in_addr address, int port) {
  if (port <= 0 || port > 65535) {
    errno = EINVAL;  // a configured port that no socket can have
    return false;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr = address;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  int rc;
  do {
    rc = ::connect(sock, reinterpret_cast<sockaddr *>(&peer), sizeof peer);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Fails an open after the TCP connection exists. Nobody holds the socket
// yet, so it is closed at once.
int failOpen(int sock) {
  msqlDropSocket(sock);
  return -1;
}

int openingConnectionLost(int sock) {
  setError("MSQL server has gone away");
  return failOpen(sock);
}

// Reads a packet during the opening; false (socket dropped, error text
// set) when the connection is lost or the packet is an error reply.
bool readOpeningReply(int sock) {
  if (msqlReadPacket(sock) <= 0) {
    openingConnectionLost(sock);
    return false;
  }
  if (leadingNumber(lastPayload()) == REPLY_ERROR) {
    setErrorFromReply(lastPayload());
    msqlDropSocket(sock);
    return false;
  }
  return true;
}

bool debugSwitchesRead;

}  // namespace

void resetConnectionState() {
  debugSwitchesRead = false;
  hostText[0] = serverVersionText[0] = '\0';
  serverProtocolLevel = 0;
  currentSocket = 0;
}

}  // namespace msql

using namespace msql;

int msqlOpenServer(const char *host, const char *user) {
  clearError();
  if (!debugSwitchesRead) {
    debugSwitchesRead = true;
    readDebugSwitches();
  }
  if (host == nullptr || *host == '\0') host = "localhost";
  int port = serverPort();
  storeText(hostText, std::string(host) + " via TCP/IP");
  msqlTrace(DEBUG_API, "Server name = %s.  Using TCP sock (%d)\n", host, port);

  int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    setError("Can't create IP socket");
    return -1;
  }
  currentSocket = sock;
  discardReceivedBytes();  // the number may be that of a socket closed behind our back
  int on = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  // A request leaves in one send and waits for its reply: nothing to gather.
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  in_addr address{};
  if (!resolveHost(host, &address)) {
    setError("Unknown MSQL Server Host (%s)", host);
    ::close(sock);
    return -1;
  }
  if (!connectTo(sock, address, port)) {
    int error = errno;
    setError("Can't connect to MSQL server on %s", host);
    std::fprintf(stderr, "Connect: %s\n", std::strerror(error));
    ::close(sock);
    return -1;
  }
  msqlTrace(DEBUG_API, "Connection socket = %d\n", sock);

  if (!readOpeningReply(sock)) return -1;
  Greeting greeting = parseGreeting(lastPayload());
  if (greeting.kind == Greeting::Kind::NoColon) {
    setError("Bad packet received from server");
    return failOpen(sock);
  }
  if (greeting.protocolLevel != MSQL_PROTOCOL_LEVEL) {
    setError("Protocol mismatch. Server Version = %d Client Version = %d", greeting.protocolLevel,
             MSQL_PROTOCOL_LEVEL);
    return failOpen(sock);
  }
  msqlTrace(DEBUG_API, "mSQL protocol version - API=%d, server=%d\n", MSQL_PROTOCOL_LEVEL,
            greeting.protocolLevel);
  serverProtocolLevel = greeting.protocolLevel;
  if (greeting.hasVersion) {
    std::string version(greeting.version);
    msqlTrace(DEBUG_API, "Server greeting = '%s'\n", version.c_str());
    storeText(serverVersionText, versionTextOf(version));
  } else {
    storeText(serverVersionText, "Error in server handshake!");
  }

  long length = formatLogin(payloadArea(), MSQL_MAX_PAYLOAD, user, std::getenv("USER"));
  if (length < 0) {
    setError("User name too long (more than %d bytes)", MSQL_MAX_PAYLOAD);
    return failOpen(sock);
  }
  if (msqlWritePacket(sock, static_cast<size_t>(length)) != 0) return openingConnectionLost(sock);
  if (!readOpeningReply(sock)) return -1;
  return sock;
}

int msqlUseDB(int sock, const char *name) {
  if (name == nullptr) name = "";
  msqlTrace(DEBUG_API, "Select Database = \"%s\"\n", name);
  clearError();
  currentSocket = sock;
  if (sendRequest(sock, REQ_USE_DB, {name}) != 0) return -1;
  return checkReply(sock) == 0 ? 0 : -1;
}

void msqlCloseServer(int sock) {
  currentSocket = sock;
  if (releaseAbandonedSocket(sock)) return;  // lost earlier: nothing to say to the server
  long length = formatRequest(payloadArea(), MSQL_MAX_PAYLOAD, REQ_QUIT, {});
  msqlWritePacket(sock, static_cast<size_t>(length));  // no reply is awaited
  msqlDropSocket(sock);
}

const char *msqlServerVersionText() { return serverVersionText; }
const char *msqlHostText() { return hostText; }
int msqlProtocolLevel() { return serverProtocolLevel; }
