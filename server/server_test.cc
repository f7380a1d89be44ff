// The server's own guards, in process: no thread to be had, the data
// directory's lock, which peers count as local, and databases dropped while
// connections have them open.
#include "server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "data_dir_lock.h"
#include "database_files.h"
#include "database_registry.h"
#include "msql_wire.h"
#include "temp_dir.h"

namespace msqlsrv {
namespace {

namespace wire = msql::wire;
using kelpo::testing::TempDir;

// A client socket on 127.0.0.1:`port` that has read its first packet.
struct FirstPacket {
  // Stays -1 until connectAndRead opens a socket; the destructor closes it even when an assertion
  // ends the test early.
  int fd = -1;
  // Empty when the server closed or failed before a whole packet arrived.
  std::optional<std::string> payload;
  ~FirstPacket() {
    if (fd >= 0) ::close(fd);
  }
};

// recv may return part of the data, so it loops; end of stream or an error both give false.
bool readExact(int fd, char *into, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, into, size, 0);
    if (n <= 0) return false;
    into += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void connectAndRead(int port, FirstPacket &out) {
  out.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // An ASSERT here returns from this function only, leaving payload empty for the caller's
  // ASSERT_TRUE to catch.
  ASSERT_EQ(::connect(out.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  char header[wire::kHeaderSize];
  if (!readExact(out.fd, header, sizeof header)) return;
  std::string payload(static_cast<std::size_t>(wire::decodeLength(header)), '\0');
  if (readExact(out.fd, payload.data(), payload.size())) out.payload = payload;
}

TEST(Server, NoThreadToBeHadIsRefusedLikeTheConnectionLimit) {
  TempDir dir("msqlsrv-server");
  Options options;
  options.dataDir = dir.path();
  options.port = kAnyFreePort;
  int started = 0;
  // The first connection gets its thread; then the system has none left.
  Server server(options, [&started](std::function<void()> body) {
    // started++ > 0 lets the first call (started 0) start a thread and makes every later call
    // throw, as a thread limit would.
    if (started++ > 0) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
  });
  ASSERT_TRUE(server.listen().ok());
  std::thread loop([&server] { server.run(); });

  FirstPacket served, refused;
  connectAndRead(server.port(), served);
  connectAndRead(server.port(), refused);
  ASSERT_TRUE(served.payload);
  // rfind from position 0 checks only that the payload starts with "0:22:".
  EXPECT_EQ(served.payload->rfind("0:22:", 0), 0u) << *served.payload;
  ASSERT_TRUE(refused.payload);
  EXPECT_EQ(*refused.payload, "-1:Too many connections (the server cannot start another thread)\n");
  char byte;
  EXPECT_EQ(::recv(refused.fd, &byte, 1, 0), 0);  // and closed

  server.stop();
  loop.join();
  EXPECT_EQ(started, 2);
}

TEST(DataDirLock, HeldByOneAtATime) {
  TempDir dir("msqlsrv-lock");
  kelpo::StatusOr<std::unique_ptr<DataDirLock>> first = DataDirLock::acquire(dir.path());
  ASSERT_TRUE(first.ok()) << first.message();
  // A second acquire in the same process fails, and its message names this process's id.
  kelpo::StatusOr<std::unique_ptr<DataDirLock>> second = DataDirLock::acquire(dir.path());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.message(), "data directory " + dir.path() + " is in use by another msqlsrv" +
                                  " (process " + std::to_string(::getpid()) + ")");
  // Resetting the unique_ptr gives the lock up, so the next acquire succeeds.
  first->reset();
  EXPECT_TRUE(DataDirLock::acquire(dir.path()).ok());
  EXPECT_FALSE(DataDirLock::acquire(dir.path() + "/missing").ok());
}

TEST(IsLoopbackPeer, AddressesOfThisHostOnly) {
  // All of 127/8 counts as loopback, plain or IPv4-mapped, as does ::1; unspecified addresses do
  // not.
  const std::pair<const char *, bool> cases[] = {
      {"127.0.0.1", true},
      {"127.1.2.3", true},
      {"10.0.0.1", false},
      {"0.0.0.0", false},
      {"::1", true},
      {"::ffff:127.0.0.1", true},
      {"::ffff:10.0.0.1", false},
      {"2001:db8::1", false},
      {"::", false},
      {"128.0.0.1", false},
      {"::ffff:128.0.0.1", false},
  };
  for (const auto &[text, loopback] : cases) {
    sockaddr_storage peer{};
    // Text with a colon is taken as IPv6, else IPv4, and written into a sockaddr_storage of that
    // family.
    if (std::string(text).find(':') == std::string::npos) {
      auto &v4 = reinterpret_cast<sockaddr_in &>(peer);
      v4.sin_family = AF_INET;
      ASSERT_EQ(::inet_pton(AF_INET, text, &v4.sin_addr), 1) << text;
    } else {
      auto &v6 = reinterpret_cast<sockaddr_in6 &>(peer);
      v6.sin6_family = AF_INET6;
      ASSERT_EQ(::inet_pton(AF_INET6, text, &v6.sin6_addr), 1) << text;
    }
    EXPECT_EQ(isLoopbackPeer(peer), loopback) << text;
  }
}

TEST(DatabaseRegistry, DropRefusedWhileOthersHaveTheDatabaseOpen) {
  TempDir dir("msqlsrv-registry");
  // Temporary space 64 MiB, per-statement temporary space 16 MiB, in the order Server passes them.
  DatabaseRegistry registry(dir.path(), 64 << 20, 16 << 20);
  ASSERT_TRUE(registry.create("d").ok());
  EXPECT_FALSE(registry.create("d").ok());
  kelpo::StatusOr<std::unique_ptr<OpenDatabase>> mine = registry.open("d");
  kelpo::StatusOr<std::unique_ptr<OpenDatabase>> theirs = registry.open("d");
  kelpo::StatusOr<std::unique_ptr<OpenDatabase>> third = registry.open("d");
  ASSERT_TRUE(mine.ok() && theirs.ok() && third.ok());

  // The handle passed to drop is not counted, so the two others block it and mine stays open.
  kelpo::Status refused = registry.drop("d", *mine);
  EXPECT_EQ(refused.message(), "Database \"d\" is in use by 2 other sessions");
  EXPECT_TRUE(*mine);  // still open
  third->reset();
  EXPECT_EQ(registry.drop("d", *mine).message(), "Database \"d\" is in use by 1 other session");
  theirs->reset();

  std::unique_ptr<OpenDatabase> none;
  // Passing no handle counts mine as another session, so the drop is still refused.
  EXPECT_EQ(registry.drop("d", none).message(), "Database \"d\" is in use by 1 other session");
  // With only the caller's handle left, the drop succeeds and leaves no database listed.
  ASSERT_TRUE(registry.drop("d", *mine).ok());
  EXPECT_FALSE(*mine);  // closed before its files went
  EXPECT_TRUE(listDatabases(dir.path()).empty());
  EXPECT_EQ(registry.open("d").message(), "Unknown database \"d\"");
  // A failed open leaves nothing counted.
  EXPECT_EQ(registry.drop("d", none).message(), "Unknown database \"d\"");

  // The name can be created again after a drop, and the new database starts with no tables.
  ASSERT_TRUE(registry.create("d").ok());
  kelpo::StatusOr<std::unique_ptr<OpenDatabase>> fresh = registry.open("d");
  ASSERT_TRUE(fresh.ok()) << fresh.message();
  // The first * unwraps the StatusOr, the second the unique_ptr.
  EXPECT_TRUE((**fresh)->tables().empty());
}

}  // namespace
}  // namespace msqlsrv
