// Waiting on sockets: deadlines, connecting within one, and what waits
// unread between requests. Socket pairs stand in for the server.
#include "socket_wait.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace msql {
namespace {

// Owns both ends of a connected AF_UNIX stream pair. The destructor closes whichever ends are
// still open.
class SocketPair {
 public:
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  ~SocketPair() {
    for (int end : ends_)
      if (end >= 0) ::close(end);
  }
  int client() const { return ends_[0]; }
  int server() const { return ends_[1]; }
  void closeServer() {
    ::close(ends_[1]);
    // Marking the end as -1 keeps the destructor from closing the same descriptor a second time.
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

TEST(DeadlineTest, NoLimitUnlessAPositiveTimeIsGiven) {
  EXPECT_FALSE(Deadline().limited());
  EXPECT_EQ(Deadline().remainingMilliseconds(), -1);
  EXPECT_FALSE(Deadline::after(0).limited());
  EXPECT_FALSE(Deadline::after(-5).limited());
  Deadline later = Deadline::after(60 * 1000);
  EXPECT_TRUE(later.limited());
  EXPECT_GT(later.remainingMilliseconds(), 0);
  EXPECT_LE(later.remainingMilliseconds(), 60 * 1000);
}

TEST(SocketWaitTest, ReadinessOrTheDeadline) {
  SocketPair pair;
  // With nothing written, the client end never becomes readable and the 50 ms run out, while its
  // empty send buffer makes it writable at once.
  EXPECT_EQ(waitForSocket(pair.client(), POLLIN, Deadline::after(50)), WaitOutcome::TimedOut);
  EXPECT_EQ(waitForSocket(pair.client(), POLLOUT, Deadline::after(50)), WaitOutcome::Ready);
  ASSERT_EQ(::write(pair.server(), "x", 1), 1);
  EXPECT_EQ(waitForSocket(pair.client(), POLLIN, Deadline::after(50)), WaitOutcome::Ready);
  // Without a limit the blocking call itself does the waiting.
  EXPECT_EQ(waitForSocket(pair.client(), POLLIN, Deadline()), WaitOutcome::Ready);
}

TEST(SocketWaitTest, IdleInputTellsBytesFromAHangUp) {
  SocketPair pair;
  EXPECT_EQ(idleInput(pair.client()), IdleInput::None);
  ASSERT_EQ(::write(pair.server(), "late", 4), 4);
  EXPECT_EQ(idleInput(pair.client()), IdleInput::Bytes);
  // A second peek still finds the bytes, which shows that idleInput leaves them unread.
  EXPECT_EQ(idleInput(pair.client()), IdleInput::Bytes);  // only looked at, not taken
  char buffer[4];
  ASSERT_EQ(::read(pair.client(), buffer, sizeof buffer), 4);
  EXPECT_EQ(idleInput(pair.client()), IdleInput::None);
  pair.closeServer();
  // Once the server end is closed, recv returns 0, which idleInput reports as Closed.
  EXPECT_EQ(idleInput(pair.client()), IdleInput::Closed);
}

TEST(SocketWaitTest, ConnectWithinLeavesABlockingSocket) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The address is zero-filled, so its port is 0 and the system picks a free one; getsockname then
  // reads the chosen port back into address for the connects below.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);

  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  EXPECT_EQ(
      connectWithin(sock, reinterpret_cast<sockaddr *>(&address), size, Deadline::after(5000)),
      ConnectOutcome::Connected);
  // The socket must be blocking again after connectWithin returns.
  EXPECT_EQ(::fcntl(sock, F_GETFL) & O_NONBLOCK, 0);
  ::close(sock);
  ::close(listener);

  // Nobody listens there any more.
  sock = ::socket(AF_INET, SOCK_STREAM, 0);
  // With the listener closed, the same port refuses the connection, either at once or through
  // SO_ERROR after an unlimited poll, and errno carries ECONNREFUSED.
  EXPECT_EQ(connectWithin(sock, reinterpret_cast<sockaddr *>(&address), size, Deadline()),
            ConnectOutcome::Failed);
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(sock);
}

}  // namespace
}  // namespace msql
