// Moving packets over the socket. Parsing lives elsewhere; this file only
// sends requests through the one packet buffer and receives replies through
// one large receive buffer, so that a result of many small rows costs a
// receive call per buffer full rather than two per row.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "msql_internal.h"
#include "packet.h"

namespace msql {

char packetBuffer[kHeaderSize + MSQL_MAX_PAYLOAD + 1];

namespace {

// Bytes received and not yet consumed, with the socket they came from.
// A packet is at most 4 + 32768 bytes, so one always fits.
constexpr size_t kReceiveBufferSize = 64 * 1024;
char receiveBuffer[kReceiveBufferSize];
size_t receiveStart;
size_t receiveEnd;
int receiveSocket = -1;

const char *lastPayloadData = receiveBuffer;
int lastPayloadLength;

// MSG_NOSIGNAL: a peer that went away must not raise SIGPIPE in the host.
bool sendAll(int sock, const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t sent = ::send(sock, bytes, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

// Makes `length` (at most the buffer size) unconsumed bytes of `sock`
// available at receiveStart, receiving as much as the socket has ready.
bool fillReceiveBuffer(int sock, size_t length) {
  if (receiveSocket != sock) {
    discardReceivedBytes();
    receiveSocket = sock;
  }
  if (receiveEnd - receiveStart >= length) return true;
  if (kReceiveBufferSize - receiveStart < length) {
    std::memmove(receiveBuffer, receiveBuffer + receiveStart, receiveEnd - receiveStart);
    receiveEnd -= receiveStart;
    receiveStart = 0;
  }
  while (receiveEnd - receiveStart < length) {
    ssize_t got = ::recv(sock, receiveBuffer + receiveEnd, kReceiveBufferSize - receiveEnd, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    receiveEnd += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

int msqlWritePacket(int sock, size_t payloadLength) {
  encodeLength(static_cast<uint32_t>(payloadLength), packetBuffer);
  return sendAll(sock, packetBuffer, kHeaderSize + payloadLength) ? 0 : -1;
}

void discardReceivedBytes() {
  receiveStart = receiveEnd = 0;
  receiveSocket = -1;
}

int msqlReadPacket(int sock) {
  lastPayloadLength = 0;
  // Usually the whole packet is here already: one check, no call.
  size_t available = receiveSocket == sock ? receiveEnd - receiveStart : 0;
  if (available < kHeaderSize && !fillReceiveBuffer(sock, kHeaderSize)) return -1;
  int32_t length = decodeLength(receiveBuffer + receiveStart);
  switch (checkLength(length)) {
    case LengthVerdict::TooLarge:
      std::fprintf(stderr, "Packet too large (%d)\n", length);
      return -1;
    case LengthVerdict::Negative: return -1;
    case LengthVerdict::Ok: break;
  }
  size_t packetSize = kHeaderSize + static_cast<size_t>(length);
  if (receiveEnd - receiveStart < packetSize && !fillReceiveBuffer(sock, packetSize)) return -1;
  lastPayloadData = receiveBuffer + receiveStart + kHeaderSize;
  lastPayloadLength = length;
  receiveStart += packetSize;
  return length;
}

std::string_view lastPayload() {
  return std::string_view(lastPayloadData, static_cast<size_t>(lastPayloadLength));
}

void msqlDropSocket(int sock) {
  if (receiveSocket == sock) discardReceivedBytes();
  msqlTrace(DEBUG_API, "Server socket (%d) closed\n", sock);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

namespace {
// Descriptors of connections lost during a request, shut down and waiting
// for their owner's msqlCloseServer.
std::vector<int> abandonedSockets;
}  // namespace

void abandonSocket(int sock) {
  if (receiveSocket == sock) discardReceivedBytes();
  if (std::find(abandonedSockets.begin(), abandonedSockets.end(), sock) != abandonedSockets.end())
    return;
  msqlTrace(DEBUG_API, "Server socket (%d) closed\n", sock);
  ::shutdown(sock, SHUT_RDWR);
  abandonedSockets.push_back(sock);
}

bool releaseAbandonedSocket(int sock) {
  auto found = std::find(abandonedSockets.begin(), abandonedSockets.end(), sock);
  if (found == abandonedSockets.end()) return false;
  abandonedSockets.erase(found);
  ::close(sock);
  return true;
}

void releaseAllAbandonedSockets() {
  for (int sock : abandonedSockets) ::close(sock);
  abandonedSockets.clear();
}

}  // namespace msql
