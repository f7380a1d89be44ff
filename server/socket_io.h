// Packets on a connected socket: a reader and a buffered writer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msql_wire.h"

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

  // False, and nothing gathered, when the payload is above the limit.
  bool packet(std::string_view payload);

  // Builds a packet in place: begin() returns where its payload goes, with
  // room for `room` bytes; write there, then finish() at the end of what was
  // written. finish() returns false, and drops the packet, when it is above
  // the limit or `end` is null. Inline: they run for every row.
  char *begin(std::size_t room) {
    if (capacity_ - size_ < msql::wire::kHeaderSize + room)
      grow(size_ + msql::wire::kHeaderSize + room);
    packetStart_ = size_;
    return buffer_.get() + size_ + msql::wire::kHeaderSize;
  }
  bool finish(const char *end) {
    char *header = buffer_.get() + packetStart_;
    const char *payload = header + msql::wire::kHeaderSize;
    if (end == nullptr || static_cast<std::size_t>(end - payload) > msql::wire::kMaxPayload)
      return false;
    const auto length = static_cast<std::size_t>(end - payload);
    msql::wire::encodeLength(static_cast<uint32_t>(length), header);
    size_ = packetStart_ + msql::wire::kHeaderSize + length;
    if (size_ >= kFlushAt) flush();
    return true;
  }

  bool flush();
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kFlushAt = 64 * 1024;
  void grow(std::size_t least);
  int fd_;
  // Gathered bytes are [0, size_); a plain array, so that a packet is
  // written where it will be sent, with nothing zero-filled first.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t packetStart_ = 0;  // the header of the packet being built
  bool failed_ = false;
};

}  // namespace msqlsrv
