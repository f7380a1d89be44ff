// Replay server: answers the benchmark's queries with bytes rendered before
// the first client connects, so that a run measures the driver and nothing
// of a real server.
//
//   kelpo_bench_replay [--rows N] [--port P]
//
// Prints "replay: listening on 127.0.0.1:PORT" once it accepts connections;
// runs until it is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "bench_rows.h"
#include "file_descriptor.h"
#include "msql_wire.h"
#include "reply_render.h"

namespace kelpo::bench {
namespace {

namespace wire = msql::wire;

// Bounds of the command line's numbers.
constexpr long kMostRows = 100000000;
// 65535. --port is parsed against the larger row bound first, then checked against this.
constexpr long kHighestPort = std::numeric_limits<std::uint16_t>::max();

// Built once in run and shared read-only by every serving thread. bulk is filled in after
// construction, because its size depends on --rows.
struct Replies {
  std::string greeting = renderGreeting();
  std::string ok = renderOk();
  std::string bulk;
  std::string small = renderSmallReply();
};

// Loops over partial sends and retries after EINTR. MSG_NOSIGNAL turns a closed peer into an error
// return rather than a SIGPIPE that would end the whole server.
bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A recv of 0 means the peer closed, and like any error it ends the connection with false.
bool readExact(int fd, char *buffer, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the fixed header, then exactly the payload length it gives. decodePacketLength rejects
// lengths above wire::kMaxPayload, which bounds the resize.
bool readPacket(int fd, std::string &payload) {
  unsigned char header[wire::kHeaderSize];
  if (!readExact(fd, reinterpret_cast<char *>(header), sizeof header)) return false;
  auto length = decodePacketLength(header);
  if (!length) return false;
  payload.resize(*length);
  return readExact(fd, payload.data(), payload.size());
}

// The id of a small query for one of ids 1..rows, or 0.
int smallQueryId(std::string_view query, int rows) {
  std::string_view prefix = kSmallQueryPrefix;
  if (query.substr(0, prefix.size()) != prefix) return 0;
  query.remove_prefix(prefix.size());
  long id = 0;
  for (char c : query) {
    // Stopping once id exceeds rows, before the next digit is added, keeps id below rows×10+10, so
    // it cannot overflow. With rows 1000000, "...= 42" gives 42, while "= 0", "= 12a" and an empty
    // id give 0.
    if (c < '0' || c > '9' || id > rows) return 0;
    id = id * 10 + (c - '0');
  }
  return id >= 1 && id <= rows ? static_cast<int>(id) : 0;
}

// Queries are matched on their text; a driver may add blanks or a semicolon.
std::string_view trimQuery(std::string_view text) {
  // Strips trailing blanks, semicolons and newlines and leading blanks, so "SELECT ... FROM t;\n"
  // still matches the benchmark's text.
  while (!text.empty() && (text.back() == ' ' || text.back() == ';' || text.back() == '\n'))
    text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

void serve(int fd, const Replies &replies, int rows) {
  kelpo::FileDescriptor client(fd);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string payload;
  // The greeting goes out first. The next packet is taken as the login and answered with ok
  // whatever it holds.
  if (!sendAll(fd, replies.greeting)) return;
  if (!readPacket(fd, payload) || !sendAll(fd, replies.ok)) return;  // login
  while (readPacket(fd, payload)) {
    auto request = parseRequest(payload);
    if (!request) {
      // An unparsable request gets an error reply, but the connection stays open.
      if (!sendAll(fd, renderError("Bad request"))) return;
      continue;
    }
    std::string_view reply;
    // Holds replies made for this request, so that the reply view stays valid until it is sent.
    std::string rendered;
    switch (request->code) {
      case wire::REQ_QUIT: return;
      case wire::REQ_USE_DB:  // any name will do
        reply = replies.ok;
        break;
      case wire::REQ_QUERY: {
        std::string_view query = trimQuery(request->argument);
        if (query == kBulkQuery) {
          reply = replies.bulk;
        } else if (query == kSmallQuery) {
          reply = replies.small;
        } else if (int id = smallQueryId(query, rows); id != 0) {
          // Any id of 1..rows is answered with a reply rendered for that id, matching what --vary
          // checks.
          rendered = renderSmallReply(id);  // a few bytes, made as asked
          reply = rendered;
        } else {
          rendered = renderError("The replay server knows only the benchmark's queries");
          reply = rendered;
        }
        break;
      }
      default:
        rendered = renderError("The replay server does not take this request");
        reply = rendered;
    }
    if (!sendAll(fd, reply)) return;
  }
}

int usage() {
  std::fprintf(stderr, "usage: kelpo_bench_replay [--rows N] [--port P]\n");
  return 2;
}

int run(int argc, char **argv) {
  int rows = kDefaultRows;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if ((arg == "--rows" || arg == "--port") && i + 1 < argc) {
      char *end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      // Values are limited to 0..kMostRows. A port of 0 lets the kernel choose, and the chosen
      // port is read back with getsockname below.
      if (*end != '\0' || value < 0 || value > kMostRows) return usage();
      (arg == "--rows" ? rows : port) = static_cast<int>(value);
    } else {
      return usage();
    }
  }
  if (port > kHighestPort) return usage();

  // Static, so that the replies outlive this frame for the detached threads that hold a reference
  // to them.
  static Replies replies;
  replies.bulk = renderBulkReply(rows);

  kelpo::FileDescriptor listener(::socket(AF_INET, SOCK_STREAM, 0));
  if (listener.get() < 0) {
    std::perror("replay: socket");
    return 1;
  }
  int one = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Listens on the loopback interface only.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(listener.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 16) != 0) {
    std::perror("replay: bind");
    return 1;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener.get(), reinterpret_cast<sockaddr *>(&address), &length);
  std::printf("replay: listening on 127.0.0.1:%d\n", ntohs(address.sin_port));
  std::fflush(stdout);

  for (;;) {
    int fd = ::accept(listener.get(), nullptr, nullptr);
    if (fd < 0) {
      // An interrupted call or a connection aborted before it was accepted is retried; any other
      // failure ends the server.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::perror("replay: accept");
      return 1;
    }
    // Starts one detached thread per connection. It gets the fd and rows by value and the replies
    // by reference.
    std::thread(serve, fd, std::cref(replies), rows).detach();
  }
}

}  // namespace
}  // namespace kelpo::bench

int main(int argc, char **argv) { return kelpo::bench::run(argc, argv); }
