// Moving packets over a connection's socket, and ending connections.
// Parsing lives elsewhere. Requests go out through the process's one packet
// buffer; replies come in through the connection's large receive buffer, so
// that a result of many small rows costs a receive call per buffer full
// rather than two per row.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "client_state.h"
#include "msql_internal.h"
#include "packet.h"

namespace msql {

namespace {

// Under a deadline a socket call must not block: readiness only promises
// some room or some bytes, and a blocking send waits until all of it went.
int callFlags(const Deadline &deadline) { return deadline.limited() ? MSG_DONTWAIT : 0; }

bool retryable(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

// MSG_NOSIGNAL: a peer that went away must not raise SIGPIPE in the host.
// A server that stops reading blocks a send as surely as one that stops
// answering blocks a read, so sends keep to the deadline too.
bool sendAll(int sock, const char *bytes, size_t length, const Deadline &deadline, bool *timedOut) {
  while (length > 0) {
    if (waitForSocket(sock, POLLOUT, deadline) == WaitOutcome::TimedOut) {
      *timedOut = true;
      return false;
    }
    ssize_t sent = ::send(sock, bytes, length, MSG_NOSIGNAL | callFlags(deadline));
    if (sent < 0 && retryable(errno)) continue;
    if (sent <= 0) return false;
    bytes += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

Connection::Connection(int sock, bool owned)
    : sock_(sock),
      owned_(owned),
      receiveBuffer_(new char[kReceiveBufferSize]),
      lastPayloadData_(receiveBuffer_.get()) {}

int Connection::writePacket(size_t payloadLength) {
  char *packet = clientState().packetBuffer;
  wire::encodeLength(static_cast<uint32_t>(payloadLength), packet);
  return sendAll(sock_, packet, wire::kHeaderSize + payloadLength, deadline_, &timedOut_) ? 0 : -1;
}

// Makes `length` (at most the buffer size) unconsumed bytes available at
// receiveStart_, receiving as much as the socket has ready.
bool Connection::fill(size_t length) {
  char *buffer = receiveBuffer_.get();
  if (receiveEnd_ - receiveStart_ >= length) return true;
  if (kReceiveBufferSize - receiveStart_ < length) {
    std::memmove(buffer, buffer + receiveStart_, receiveEnd_ - receiveStart_);
    receiveEnd_ -= receiveStart_;
    receiveStart_ = 0;
  }
  while (receiveEnd_ - receiveStart_ < length) {
    if (waitForSocket(sock_, POLLIN, deadline_) == WaitOutcome::TimedOut) {
      timedOut_ = true;
      return false;
    }
    ssize_t got =
        ::recv(sock_, buffer + receiveEnd_, kReceiveBufferSize - receiveEnd_, callFlags(deadline_));
    if (got < 0 && retryable(errno)) continue;
    if (got <= 0) return false;
    receiveEnd_ += static_cast<size_t>(got);
  }
  return true;
}

int Connection::readBufferedPacket() {
  const char *header = receiveBuffer_.get() + receiveStart_;
  int32_t length = wire::decodeLength(header);
  switch (checkLength(length)) {
    case LengthVerdict::TooLarge:
      std::fprintf(stderr, "Packet too large (%d)\n", length);
      return -1;
    case LengthVerdict::Negative: return -1;
    case LengthVerdict::Ok: break;
  }
  size_t packetSize = wire::kHeaderSize + static_cast<size_t>(length);
  if (receiveEnd_ - receiveStart_ < packetSize && !fill(packetSize)) return -1;
  lastPayloadData_ = receiveBuffer_.get() + receiveStart_ + wire::kHeaderSize;
  lastPayloadLength_ = length;
  receiveStart_ += packetSize;
  return length;
}

void endConnection(Connection &conn, EndReason reason) {
  int sock = conn.sock_;
  if (reason == EndReason::OutOfStep) {
    setError("%s", MSQL_OUT_OF_STEP_TEXT);
    reason = EndReason::Lost;
  } else if (reason == EndReason::Dropped) {
    reason = EndReason::Lost;
  } else if (reason == EndReason::Lost) {
    // After a time-out the reply may still come: the stream is out of step.
    setError("%s", conn.timedOut_ ? MSQL_TIMED_OUT_TEXT : MSQL_SERVER_GONE_TEXT);
  }
  if (!conn.lost_) {
    msqlTrace(DEBUG_API, "Server socket (%d) closed\n", sock);
    ::shutdown(sock, SHUT_RDWR);
  }
  if (reason == EndReason::Lost && conn.owned_) {
    // The owner still holds the number: keep the descriptor until it closes.
    conn.lost_ = true;
    conn.receiveStart_ = conn.receiveEnd_ = 0;
    return;
  }
  ::close(sock);
  clientState().connections.forget(sock);
}

}  // namespace msql
