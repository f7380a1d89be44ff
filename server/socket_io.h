// Packets on a connected socket: a reader and a buffered writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace msqlsrv {

enum class ReadStatus {
  Ok,
  Closed,    // the peer hung up (or the socket failed)
  TooLarge,  // a payload above the limit, skipped; the stream is still in step
  BadLength  // a length that cannot be skipped safely; the stream is lost
};

// Reads through a buffer, so that a request costs one receive call rather
// than one for its length and one for its payload.
class PacketReader {
 public:
  explicit PacketReader(int fd) : fd_(fd), buffer_(kBufferSize) {}
  ReadStatus read(std::string &payload);
  // Whether bytes already received wait to be read.
  bool buffered() const { return start_ < end_; }
  // Whether they hold a whole packet, so that read() needs no receive call.
  bool holdsPacket() const;
  // One receive call into the empty buffer, waiting as long as the socket's
  // receive limit lets it; false when the peer hung up, the socket failed
  // or the limit passed.
  bool receive();

 private:
  static constexpr std::size_t kBufferSize = 16 * 1024;
  bool readExact(char *into, std::size_t size);
  int fd_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;  // unread bytes are [start_, end_)
  std::size_t end_ = 0;
};

// Packets are gathered in memory and sent in large writes; a reply is pushed
// out with flush(). After a failed send every later write is dropped.
class PacketWriter {
 public:
  explicit PacketWriter(int fd) : fd_(fd) {}

  void packet(std::string_view payload);

  // Builds a packet in place: append to buffer() between begin and finish.
  // finish() returns false, and drops the packet, when it is too large.
  std::size_t begin();
  std::string &buffer() { return buffer_; }
  bool finish(std::size_t mark);

  bool flush();
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace msqlsrv
