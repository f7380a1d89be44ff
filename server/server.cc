#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace msqlsrv {
namespace {

constexpr int kListenBacklog = 128;
// How often the accept loop wakes to reap finished connections and to cut
// off those past their read deadline.
constexpr int kReapIntervalMs = 1000;
// After a failed accept() for want of descriptors or memory: the first and
// the longest wait before trying again. The waiting connection stays
// pending, so without a pause the loop would spin.
constexpr int kFirstAcceptPauseMs = 10;
constexpr int kLongestAcceptPauseMs = 1000;

bool isShortOfResources(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

std::thread startStdThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

Server::Server(const Options &options, ThreadStarter startThread)
    : startThread_(startThread ? std::move(startThread) : ThreadStarter(startStdThread)),
      maxConnections_(options.maxConnections),
      address_(options.bindAddress),
      requestedPort_(effectivePort(options)) {
  context_.dataDir = options.dataDir;
  context_.level = options.level;
  context_.version = std::string("msqlsrv ") + MSQLSRV_VERSION;
  context_.admins.insert(options.admins.begin(), options.admins.end());
  context_.adminAnywhere = options.adminAnywhere;
  context_.maxConnections = options.maxConnections;
  context_.loginTimeout = options.loginTimeout;
  context_.idleTimeout = options.idleTimeout;
  context_.sendTimeout = options.sendTimeout;
  context_.statementTimeout = options.statementTimeout;
  context_.databases = std::make_unique<DatabaseRegistry>(options.dataDir, options.tempSpace,
                                                          statementTempSpace(options));
  context_.requestsUntilFailureForTest = options.failRequestForTest;
  context_.requestStop = [this] { stop(); };
  // One budget for the SQLite memory of every connection: near it, the page
  // caches give up pages instead of growing.
  sqlite3_soft_heap_limit64(options.cacheMemory);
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
  kelpo::StatusOr<std::unique_ptr<DataDirLock>> locked = DataDirLock::acquire(context_.dataDir);
  if (!locked.ok()) return locked.status();
  lock_ = std::move(*locked);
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
  long long now = steadyMilliseconds();
  {
    std::lock_guard<std::mutex> lock(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      auto next = std::next(it);
      long long deadline = it->deadline.load();
      // Its thread sees the end of the stream and finishes.
      if (all || (deadline != 0 && now > deadline)) ::shutdown(it->fd, SHUT_RDWR);
      if (all || it->done) finished.splice(finished.end(), workers_, it);
      it = next;
    }
  }
  for (Worker &worker : finished) {
    worker.thread.join();
    ::close(worker.fd);
  }
}

bool Server::pause(int ms) {
  pollfd wake{wakeRead_, POLLIN, 0};
  return ::poll(&wake, 1, ms) <= 0;
}

bool Server::mayTakeKeptSlot(int fd) const {
  if (context_.admins.empty()) return false;
  if (context_.adminAnywhere) return true;
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  return ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0 && isLoopbackPeer(peer);
}

void Server::serve(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Past the limit one more client may come in, to log in as an
  // administrator within the login time limit; anyone else is refused
  // after the login. A client is told who it is only then, so the slot is
  // held by the connection, not by a name.
  Admission admission = Admission::Regular;
  if (regularConnections_.load() >= maxConnections_) {
    if (!mayTakeKeptSlot(fd) || keptSlotTaken_.exchange(true)) {
      refuseConnection(fd, "Too many connections (limit " + std::to_string(maxConnections_) + ")");
      return;
    }
    admission = Admission::AdministratorOnly;
  }
  auto release = [this, admission] {
    if (admission == Admission::Regular)
      --regularConnections_;
    else
      keptSlotTaken_ = false;
    --context_.activeConnections;
  };
  if (admission == Admission::Regular) ++regularConnections_;
  ++context_.connections;
  ++context_.activeConnections;
  std::lock_guard<std::mutex> lock(workersMutex_);
  Worker &worker = workers_.emplace_back();
  worker.fd = fd;
  worker.admission = admission;
  try {
    worker.thread = startThread_([this, &worker, release] {
      serveConnection(worker.fd, context_, worker.deadline, worker.admission);
      // Let the client see the end now; the fd is closed when reaped.
      ::shutdown(worker.fd, SHUT_RDWR);
      release();
      worker.done = true;
    });
  } catch (const std::system_error &) {
    // No thread to be had (a process or task limit): as over the limit.
    workers_.pop_back();
    release();
    refuseConnection(fd, "Too many connections (the server cannot start another thread)");
  }
}

void Server::run() {
  int acceptPause = 0;
  for (;;) {
    if (acceptPause > 0 && !pause(acceptPause)) break;
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = ::poll(fds, 2, kReapIntervalMs);
    reapFinished(false);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (fds[1].revents) break;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      acceptPause = isShortOfResources(errno)
                        ? std::clamp(acceptPause * 2, kFirstAcceptPauseMs, kLongestAcceptPauseMs)
                        : 0;
      continue;
    }
    acceptPause = 0;
    serve(fd);
  }
  ::close(listenFd_);
  listenFd_ = -1;
  // Running statements stop now rather than at their end; their clients are
  // then cut off and the threads joined.
  context_.stopping = true;
  context_.databases->interruptAll();
  reapFinished(true);
}

}  // namespace msqlsrv
