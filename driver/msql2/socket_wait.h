// The client's time limits: waiting on a socket until it is ready or a
// deadline has passed. Only waiting lives here; reading and writing stay in
// connection.cc.
#pragma once

#include <sys/socket.h>

#include <chrono>

namespace msql {

// The moment a call gives up waiting for the server; none by default.
class Deadline {
 public:
  Deadline() = default;
  // `milliseconds` from now; 0 or less: no limit.
  static Deadline after(int milliseconds);

  bool limited() const { return limited_; }
  // What poll() takes: -1 without a limit, 0 once the moment has passed.
  int remainingMilliseconds() const;

 private:
  bool limited_ = false;
  std::chrono::steady_clock::time_point at_{};
};

enum class WaitOutcome {
  Ready,     // the socket is ready (or has failed: the next call tells)
  TimedOut,  // the deadline passed first
};

// Waits until `sock` is ready for `events` (POLLIN or POLLOUT). Once the
// deadline has passed the answer is TimedOut, ready or not. Costs a read of
// the monotonic clock (no system call) besides the poll.
WaitOutcome waitForSocket(int sock, short events, const Deadline &deadline);

enum class ConnectOutcome { Connected, TimedOut, Failed };

// Connects `sock` to `peer` within the deadline. Failed leaves the reason
// in errno. The socket is blocking again afterwards.
ConnectOutcome connectWithin(int sock, const sockaddr *peer, socklen_t size,
                             const Deadline &deadline);

// What waits unread on a connection's socket between requests.
enum class IdleInput {
  None,    // nothing: the connection is in step
  Bytes,   // bytes nobody asked for
  Closed,  // the server hung up (or the socket failed)
};
IdleInput idleInput(int sock);

}  // namespace msql
