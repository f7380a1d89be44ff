// Moving packets over the socket. Parsing lives elsewhere; this file only
// sends and receives bytes through the one packet buffer.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "msql_internal.h"
#include "packet.h"

namespace msql {

char packetBuffer[kHeaderSize + MSQL_MAX_PAYLOAD + 1];

namespace {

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

bool recvAll(int sock, char *bytes, size_t length) {
  while (length > 0) {
    ssize_t got = ::recv(sock, bytes, length, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

int msqlWritePacket(int sock, size_t payloadLength) {
  encodeLength(static_cast<uint32_t>(payloadLength), packetBuffer);
  return sendAll(sock, packetBuffer, kHeaderSize + payloadLength) ? 0 : -1;
}

int msqlReadPacket(int sock) {
  lastPayloadLength = 0;
  payloadArea()[0] = '\0';
  if (!recvAll(sock, packetBuffer, kHeaderSize)) return -1;
  int32_t length = decodeLength(packetBuffer);
  switch (checkLength(length)) {
    case LengthVerdict::TooLarge:
      std::fprintf(stderr, "Packet too large (%d)\n", length);
      return -1;
    case LengthVerdict::Negative:
      return -1;
    case LengthVerdict::Ok:
      break;
  }
  if (!recvAll(sock, payloadArea(), static_cast<size_t>(length))) return -1;
  payloadArea()[length] = '\0';
  lastPayloadLength = length;
  return length;
}

std::string_view lastPayload() {
  return std::string_view(payloadArea(), static_cast<size_t>(lastPayloadLength));
}

void msqlDropSocket(int sock) {
  msqlTrace(DEBUG_API, "Server socket (%d) closed\n", sock);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace msql
