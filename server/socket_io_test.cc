/*
 * Tests the packet framing over a connected UNIX stream socket pair: a packet is a four-byte
 * little-endian length followed by that many payload bytes, and 32768 is the largest payload
 * either side accepts. SetUp opens the pair, push writes raw bytes into fds_[1], and the
 * PacketReader or PacketWriter under test works on fds_[0]. A test that closes fds_[1] sets it to
 * -1 so TearDown does not close it a second time.
 */
#include "socket_io.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace msqlsrv {
namespace {

class SocketPair : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  void push(const std::string &bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  static std::string header(uint32_t n) {
    // Least significant byte first: header(3) is the bytes 3, 0, 0, 0 and header(32768) is 0, 128,
    // 0, 0.
    return {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SocketPair, ReaderSkipsOversizeAndStaysInStep) {
  PacketReader reader(fds_[0]);
  std::string payload;
  std::thread writer([&] {
    push(header(32769) + std::string(32769, 'x'));
    push(header(32768) + std::string(32768, 'y'));
    push(header(0));
    push(header(3) + "1:\n");
    push(header(0xffffffffu));
  });
  // One byte over the limit is refused, yet the next read returns the following packet, so the
  // reader must have discarded the 32769 payload bytes rather than taking them for a header.
  EXPECT_EQ(reader.read(payload), ReadStatus::TooLarge);
  EXPECT_EQ(reader.read(payload), ReadStatus::Ok);
  EXPECT_EQ(payload, std::string(32768, 'y'));
  EXPECT_EQ(reader.read(payload), ReadStatus::Ok);
  EXPECT_EQ(payload, "");
  EXPECT_EQ(reader.read(payload), ReadStatus::Ok);
  EXPECT_EQ(payload, "1:\n");
  EXPECT_EQ(reader.read(payload), ReadStatus::BadLength);
  writer.join();
  // The writer thread is joined first because it also writes to fds_[1]. This header announces ten
  // bytes but only five follow before the peer closes, so the cut packet ends as Closed.
  push(header(10) + "short");
  ::close(fds_[1]);
  fds_[1] = -1;
  EXPECT_EQ(reader.read(payload), ReadStatus::Closed);
}

// The reader buffers what arrives: packets that share a write, and a
// packet whose header or payload is cut between writes, come out whole.
TEST_F(SocketPair, ReaderTakesPacketsHoweverTheyArrive) {
  PacketReader reader(fds_[0]);
  const std::string stream = header(3) + "2:a" + header(0) + header(5) + "3:abc" + header(1) + "x";
  // Each list holds the offsets in stream where one write ends; the stream is 25 bytes with
  // headers at 0, 7, 11 and 20. {1} cuts the first header after one byte, {2, 9} cuts the first
  // and second headers, and the last list sends the end of the third header and the start of its
  // payload a byte at a time.
  std::vector<std::vector<size_t>> cutLists = {{}, {1}, {2, 9}, {12, 13, 14, 15, 16, 17}};
  for (const std::vector<size_t> &cuts : cutLists) {
    std::thread writer([&] {
      size_t from = 0;
      for (size_t cut : cuts) {
        push(stream.substr(from, cut - from));
        from = cut;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      push(stream.substr(from));
    });
    std::string payload;
    for (const char *expected : {"2:a", "", "3:abc", "x"}) {
      ASSERT_EQ(reader.read(payload), ReadStatus::Ok) << cuts.size();
      EXPECT_EQ(payload, expected) << cuts.size();
    }
    writer.join();
  }
}

// The server receives once per request and reads on only when that brought
// a whole packet: a cut header or payload is no whole packet, and a
// receive that gets nothing within the socket's limit fails.
TEST_F(SocketPair, ReceiveTellsWhetherAWholePacketCame) {
  struct Case {
    std::string bytes;
    bool whole;
  } cases[] = {
      {header(3).substr(0, 2), false}, {header(3) + "1:", false},
      {header(3) + "1:\n", true},      {header(0), true},
      {header(0xffffffffu), false},    {header(40000), false},
  };
  for (const Case &c : cases) {
    PacketReader reader(fds_[0]);  // each takes its case's bytes in one receive
    push(c.bytes);
    ASSERT_TRUE(reader.receive());
    EXPECT_EQ(reader.holdsPacket(), c.whole) << c.bytes.size();
  }
  PacketReader reader(fds_[0]);
  // Twenty milliseconds: with the peer open and nothing written the receive times out and returns
  // false, and after the peer closes it returns false as well.
  timeval limit{0, 20000};
  ASSERT_EQ(::setsockopt(fds_[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit), 0);
  EXPECT_FALSE(reader.receive());
  ::close(fds_[1]);
  fds_[1] = -1;
  EXPECT_FALSE(reader.receive());
}

TEST_F(SocketPair, WriterDropsAPacketOverTheLimit) {
  PacketWriter writer(fds_[0]);
  writer.packet("1:2\n");
  char *payload = writer.begin(32769);
  std::memset(payload, 'z', 32769);
  // 32769 bytes is one over the limit, so finish reports false, and the bytes received below show
  // that the dropped packet left nothing in the stream.
  EXPECT_FALSE(writer.finish(payload + 32769));
  EXPECT_FALSE(writer.packet(std::string(32769, 'z')));
  payload = writer.begin(32768);
  std::memset(payload, 'z', 32768);
  EXPECT_TRUE(writer.finish(payload + 32768));
  EXPECT_TRUE(writer.flush());
  ::shutdown(fds_[0], SHUT_WR);

  std::string received;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fds_[1], chunk, sizeof chunk)) > 0;) received.append(chunk, n);
  EXPECT_EQ(received, header(4) + "1:2\n" + header(32768) + std::string(32768, 'z'));
}

TEST_F(SocketPair, WriterFailsQuietlyOnAClosedPeer) {
  PacketWriter writer(fds_[0]);
  ::close(fds_[1]);
  fds_[1] = -1;
  writer.packet("-100:\n");
  EXPECT_FALSE(writer.flush());
  // Once failed, the writer stays failed: a later packet and flush still report false.
  EXPECT_TRUE(writer.failed());
  writer.packet("more");
  EXPECT_FALSE(writer.flush());
}

}  // namespace
}  // namespace msqlsrv
