// Packets on a connected socket: a reader and a buffered writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msqlsrv {

enum class ReadStatus {
  Ok,
  Closed,    // the peer hung up (or the socket failed)
  TooLarge,  // a payload above the limit, skipped; the stream is still in step
  BadLength  // a length that cannot be skipped safely; the stream is lost
};

class PacketReader {
 public:
  explicit PacketReader(int fd) : fd_(fd) {}
  ReadStatus read(std::string &payload);

 private:
  bool readExact(char *into, std::size_t size);
  int fd_;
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
