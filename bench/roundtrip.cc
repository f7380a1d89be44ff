#include "roundtrip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench_rows.h"
#include "process_usage.h"
#include "reply_render.h"

namespace kelpo_bench {
namespace {

class Connection {
 public:
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open(const std::string &host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    return fd_ >= 0 &&
           ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool readPacket(std::string &payload) {
    unsigned char header[4];
    if (!readExact(reinterpret_cast<char *>(header), sizeof header)) return false;
    auto length = decodePacketLength(header);
    if (!length) return false;
    payload.resize(*length);
    return readExact(payload.data(), payload.size());
  }

 private:
  bool readExact(char *buffer, std::size_t size) {
    while (size > 0) {
      ssize_t n = ::recv(fd_, buffer, size, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buffer += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
};

bool isErrorOrEnd(std::string_view payload, std::string_view number) {
  return payload.substr(0, number.size() + 1) == std::string(number) + ":";
}

// Reads one whole query reply: the status line, then (for a result set)
// rows up to the end marker and descriptions up to the next one.
bool readQueryReply(Connection &connection, std::string &payload) {
  if (!connection.readPacket(payload) || isErrorOrEnd(payload, "-1")) return false;
  auto colon = payload.find(':');
  if (colon == std::string::npos || std::atoi(payload.c_str() + colon + 1) <= 0) return true;
  for (int sequence = 0; sequence < 2; ++sequence) {
    do {
      if (!connection.readPacket(payload) || isErrorOrEnd(payload, "-1")) return false;
    } while (!isErrorOrEnd(payload, "-100"));
  }
  return true;
}

std::string packet(std::string_view payload) {
  std::string out;
  appendPacket(out, payload);
  return out;
}

}  // namespace

bool measureRoundTrips(const std::string &host, int port, int warmup, int times,
                       std::vector<double> &micros) {
  Connection connection;
  std::string payload;
  if (!connection.open(host, port) || !connection.readPacket(payload) ||
      !connection.send(packet("x_bench\n")) || !connection.readPacket(payload) ||
      !connection.send(packet("2:bench\n")) || !connection.readPacket(payload)) {
    std::fprintf(stderr, "odbc_bench: cannot log in to %s:%d\n", host.c_str(), port);
    return false;
  }
  const std::string request = packet(std::string("3:") + kSmallQuery + "\n");
  micros.clear();
  micros.reserve(static_cast<std::size_t>(times));
  for (int i = 0; i < warmup + times; ++i) {
    const double start = wallSeconds();
    if (!connection.send(request) || !readQueryReply(connection, payload)) {
      std::fprintf(stderr, "odbc_bench: the round trip failed\n");
      return false;
    }
    if (i >= warmup) micros.push_back((wallSeconds() - start) * 1e6);
  }
  connection.send(packet("1:\n"));
  return true;
}

}  // namespace kelpo_bench
