#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace msqlsrv {
namespace {

constexpr int kListenBacklog = 128;
// How often the accept loop wakes to reap finished connections.
constexpr int kReapIntervalMs = 1000;

}  // namespace

Server::Server(const Options &options)
    : address_(options.bindAddress), requestedPort_(effectivePort(options)) {
  context_.dataDir = options.dataDir;
  context_.level = options.level;
  context_.version = std::string("msqlsrv ") + MSQLSRV_VERSION;
  if (options.admins.empty()) {
    context_.admins.insert("root");
    if (const passwd *pw = ::getpwuid(::geteuid())) context_.admins.insert(pw->pw_name);
  } else {
    context_.admins.insert(options.admins.begin(), options.admins.end());
  }
  context_.requestStop = [this] { stop(); };
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
  }
}

Server::~Server() {
  reapFinished(true);
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

kelpo::Status Server::listen() {
  if (wakeRead_ < 0) return kelpo::Status::failure("cannot create a pipe");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(requestedPort_));
  if (::inet_pton(AF_INET, address_.c_str(), &addr.sin_addr) != 1) {
    // A host name such as "localhost": its first IPv4 address.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(address_.c_str(), nullptr, &hints, &found) != 0 || !found) {
      return kelpo::Status::failure("bad bind address " + address_);
    }
    addr.sin_addr = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    return kelpo::Status::failure(std::string("socket: ") + std::strerror(errno));
  }
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, kListenBacklog) != 0) {
    return kelpo::Status::failure("cannot listen on " + address_ + ":" +
                                  std::to_string(requestedPort_) + ": " + std::strerror(errno));
  }
  socklen_t size = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &size);
  port_ = ntohs(addr.sin_port);
  char numeric[INET_ADDRSTRLEN];
  if (::inet_ntop(AF_INET, &addr.sin_addr, numeric, sizeof numeric)) address_ = numeric;
  return kelpo::Status::success();
}

void Server::stop() {
  char byte = 1;
  // A full pipe already holds a wake-up; nothing else to do.
  ssize_t ignored = ::write(wakeWrite_, &byte, 1);
  (void)ignored;
}

void Server::reapFinished(bool all) {
  std::list<Worker> finished;
  {
    std::lock_guard<std::mutex> lock(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      auto next = std::next(it);
      if (all) ::shutdown(it->fd, SHUT_RDWR);
      if (all || it->done) finished.splice(finished.end(), workers_, it);
      it = next;
    }
  }
  for (Worker &worker : finished) {
    worker.thread.join();
    ::close(worker.fd);
  }
}

void Server::run() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = ::poll(fds, 2, kReapIntervalMs);
    reapFinished(false);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (fds[1].revents) break;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++context_.connections;
    ++context_.activeConnections;
    std::lock_guard<std::mutex> lock(workersMutex_);
    Worker &worker = workers_.emplace_back();
    worker.fd = fd;
    worker.thread = std::thread([this, &worker] {
      serveConnection(worker.fd, context_);
      // Let the client see the end now; the fd is closed when reaped.
      ::shutdown(worker.fd, SHUT_RDWR);
      --context_.activeConnections;
      worker.done = true;
    });
  }
  ::close(listenFd_);
  listenFd_ = -1;
  reapFinished(true);
}

}  // namespace msqlsrv
