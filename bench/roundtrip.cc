/*
 * Times the small query over a plain TCP connection with no driver in between. open reads the
 * greeting, sends a login packet and a database selection, reads one reply to each, then renders
 * the query request once. exchange sends it and reads the whole reply; readPacket and fill share
 * buffer_ through start_ and end_, and payload_ points into it only until the next fill.
 * measureRoundTrips drops the warm-up exchanges and keeps the rest.
 */
#include "roundtrip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "bench_rows.h"
#include "process_usage.h"
#include "reply_render.h"

namespace kelpo::bench {
namespace {

namespace wire = msql::wire;

std::string packet(std::string_view payload) {
  std::string out;
  wire::appendPacket(out, payload);
  return out;
}

// Does the payload begin with "<status>:"?
bool hasStatus(std::string_view payload, int status) {
  // from_chars takes an optional minus and digits, and a colon must follow at once, so "1:3\n" has
  // status 1 and "13" has none.
  const char *end = payload.data() + payload.size();
  int number = 0;
  auto [colon, ec] = std::from_chars(payload.data(), end, number);
  return ec == std::errc() && colon != end && *colon == ':' && number == status;
}

}  // namespace

RoundTripClient::~RoundTripClient() {
  if (fd_ < 0) return;
  send(requestPacket(wire::REQ_QUIT, ""));
  ::close(fd_);
}

bool RoundTripClient::open(const std::string &host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // Each step runs only if the one before succeeded; the replies are read but not inspected, and a
  // socket opened before a later failure stays in fd_ for the destructor.
  const bool ok = ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1 &&
                  (fd_ = ::socket(AF_INET, SOCK_STREAM, 0)) >= 0 &&
                  ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                  readPacket() && send(packet("x_bench\n")) && readPacket() &&
                  send(requestPacket(wire::REQ_USE_DB, "bench")) && readPacket();
  if (!ok) {
    std::fprintf(stderr, "odbc_bench: cannot log in to %s:%d\n", host.c_str(), port);
    return false;
  }
  request_ = requestPacket(wire::REQ_QUERY, kSmallQuery);
  return true;
}

double RoundTripClient::exchange() {
  const double start = wallSeconds();
  if (!send(request_) || !readQueryReply()) {
    std::fprintf(stderr, "odbc_bench: the round trip failed\n");
    return -1;
  }
  // Seconds to microseconds.
  return (wallSeconds() - start) * 1e6;
}

bool RoundTripClient::send(const std::string &bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    // MSG_NOSIGNAL makes a closed peer an error return rather than a SIGPIPE; a partial send loops
    // for the rest.
    ssize_t n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads whatever has arrived, up to the buffer's room, so that a reply
// sent in one piece costs one receive.
bool RoundTripClient::fill(std::size_t wanted) {
  if (start_ == end_) {
    start_ = end_ = 0;
  } else if (start_ + wanted > buffer_.size()) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  while (end_ - start_ < wanted) {
    // recv may bring more than wanted, such as following packets, which stay in [start_, end_) for
    // later reads; 0 means the peer closed.
    ssize_t n = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    end_ += static_cast<std::size_t>(n);
  }
  return true;
}

bool RoundTripClient::readPacket() {
  if (!fill(wire::kHeaderSize)) return false;
  auto length = decodePacketLength(reinterpret_cast<const unsigned char *>(&buffer_[start_]));
  if (!length || !fill(wire::kHeaderSize + *length)) return false;
  payload_ = std::string_view(buffer_.data() + start_ + wire::kHeaderSize, *length);
  start_ += wire::kHeaderSize + *length;
  return true;
}

// The status line, then (for a result set) rows up to the end marker and
// descriptions up to the next one.
bool RoundTripClient::readQueryReply() {
  if (!readPacket() || hasStatus(payload_, wire::kReplyError)) return false;
  auto colon = payload_.find(':');
  int columns = 0;
  if (colon != std::string_view::npos)
    std::from_chars(payload_.data() + colon + 1, payload_.data() + payload_.size(), columns);
  // The number after the status line's colon is the column count, e.g. "1:3\n" gives 3; with none
  // (0) the reply ends here.
  if (columns <= 0) return true;
  for (int sequence = 0; sequence < 2; ++sequence) {
    do {
      if (!readPacket() || hasStatus(payload_, wire::kReplyError)) return false;
    } while (!hasStatus(payload_, wire::kEndOfData));
  }
  return true;
}

bool measureRoundTrips(const std::string &host, int port, int warmup, int times,
                       std::vector<double> &micros) {
  RoundTripClient client;
  if (!client.open(host, port)) return false;
  micros.clear();
  micros.reserve(static_cast<std::size_t>(times));
  for (int i = 0; i < warmup + times; ++i) {
    const double elapsed = client.exchange();
    if (elapsed < 0) return false;
    // With warmup 2 and times 3, iterations 0 to 4 run and the last three are kept; a failure
    // returns with micros partly filled.
    if (i >= warmup) micros.push_back(elapsed);
  }
  return true;
}

}  // namespace kelpo::bench
