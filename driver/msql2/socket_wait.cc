// Waiting on a socket with a deadline (socket_wait.h).
#include "socket_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace msql {

namespace {

using Clock = std::chrono::steady_clock;

// Reads the file status flags and writes them back with only O_NONBLOCK changed, so every other
// flag the socket has survives; false when either fcntl call fails.
bool setBlocking(int sock, bool blocking) {
  int flags = ::fcntl(sock, F_GETFL);
  if (flags < 0) return false;
  flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
  return ::fcntl(sock, F_SETFL, flags) == 0;
}

}  // namespace

// A limit of zero or less returns the default object untouched, so after(0) and after(-5) both
// report limited() as false.
Deadline Deadline::after(int milliseconds) {
  Deadline deadline;
  if (milliseconds > 0) {
    deadline.limited_ = true;
    deadline.at_ = Clock::now() + std::chrono::milliseconds(milliseconds);
  }
  return deadline;
}

int Deadline::remainingMilliseconds() const {
  if (!limited_) return -1;
  // Rounds up, so a deadline 0.4 ms away gives 1 rather than 0, which callers would read as
  // expired; a deadline already past gives a negative count, which the clamp turns into 0.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

WaitOutcome waitForSocket(int sock, short events, const Deadline &deadline) {
  if (!deadline.limited()) return WaitOutcome::Ready;  // the blocking call waits
  while (true) {
    // The clock first: a socket with data waiting would answer poll as ready
    // however late it is, and a server that never stops sending would keep
    // the call going for ever.
    int left = deadline.remainingMilliseconds();
    if (left == 0) return WaitOutcome::TimedOut;
    pollfd entry{sock, events, 0};
    int ready = ::poll(&entry, 1, left);
    if (ready > 0) return WaitOutcome::Ready;
    if (ready == 0) return WaitOutcome::TimedOut;
    // An interrupted poll goes round the loop again with the time then left, so a signal neither
    // ends the wait early nor restarts the full limit.
    if (errno != EINTR) return WaitOutcome::Ready;  // let the call itself fail
  }
}

ConnectOutcome connectWithin(int sock, const sockaddr *peer, socklen_t size,
                             const Deadline &deadline) {
  // Non-blocking mode makes connect return at once with EINPROGRESS, so the wait below can keep to
  // the deadline rather than to the system's own connect time-out.
  if (!setBlocking(sock, false)) return ConnectOutcome::Failed;
  int rc = ::connect(sock, peer, size);
  ConnectOutcome outcome = ConnectOutcome::Connected;
  // An interrupted connect goes on in the background like one in progress, so both are waited on
  // by polling for writability.
  if (rc != 0 && (errno == EINPROGRESS || errno == EINTR)) {
    while (true) {
      pollfd entry{sock, POLLOUT, 0};
      // An unlimited deadline passes -1 here, so poll waits with no end; after EINTR the poll is
      // repeated with the time then left.
      int ready = ::poll(&entry, 1, deadline.remainingMilliseconds());
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        outcome = ConnectOutcome::TimedOut;
      } else {
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the result of the background connect: 0 on success, else the errno it
        // would have set. If poll or getsockopt itself failed, its own errno is taken as the
        // reason instead.
        if (ready < 0 || ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
          error = errno;
        }
        if (error != 0) {
          errno = error;
          outcome = ConnectOutcome::Failed;
        }
      }
      break;
    }
  } else if (rc != 0) {
    outcome = ConnectOutcome::Failed;
  }
  // errno is saved so that restoring blocking mode cannot overwrite the reason a failed connect
  // left. A failed restore after a successful connect turns the outcome into Failed.
  int saved = errno;
  if (!setBlocking(sock, true) && outcome == ConnectOutcome::Connected)
    outcome = ConnectOutcome::Failed;
  errno = saved;
  return outcome;
}

IdleInput idleInput(int sock) {
  char byte;
  while (true) {
    // MSG_PEEK leaves the byte in the socket buffer, and MSG_DONTWAIT makes the check return at
    // once even on a blocking socket; a return of 0 means the peer closed its end.
    ssize_t got = ::recv(sock, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) return IdleInput::Bytes;
    if (got == 0) return IdleInput::Closed;
    if (errno == EINTR) continue;
    // EAGAIN or EWOULDBLOCK means nothing is waiting; any other error is reported as Closed.
    return errno == EAGAIN || errno == EWOULDBLOCK ? IdleInput::None : IdleInput::Closed;
  }
}

}  // namespace msql
