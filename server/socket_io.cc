#include "socket_io.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "msql_wire.h"

namespace msqlsrv {
namespace {
namespace wire = msql::wire;
// Above the limit a request is still read and thrown away, so the client can
// go on; a length beyond this is taken for garbage.
constexpr int32_t kLargestSkipped = 16 * 1024 * 1024;
}  // namespace

bool PacketReader::receive() {
  for (;;) {
    ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (n < 0 && errno == EINTR) continue;  // may wait longer than the limit; harmless
    if (n <= 0) return false;
    start_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }
}

bool PacketReader::holdsPacket() const {
  std::size_t held = end_ - start_;
  if (held < wire::kHeaderSize) return false;
  int32_t length = wire::decodeLength(buffer_.data() + start_);
  return length >= 0 && static_cast<std::size_t>(length) <= held - wire::kHeaderSize;
}

bool PacketReader::readExact(char *into, std::size_t size) {
  while (size > 0) {
    if (start_ == end_ && !receive()) return false;
    std::size_t take = std::min(size, end_ - start_);
    std::memcpy(into, buffer_.data() + start_, take);
    start_ += take;
    into += take;
    size -= take;
  }
  return true;
}

ReadStatus PacketReader::read(std::string &payload) {
  char header[wire::kHeaderSize];
  if (!readExact(header, sizeof header)) return ReadStatus::Closed;
  int32_t length = wire::decodeLength(header);
  if (length < 0 || length > kLargestSkipped) return ReadStatus::BadLength;
  if (static_cast<std::size_t>(length) > wire::kMaxPayload) {
    char sink[4096];
    std::size_t left = static_cast<std::size_t>(length);
    while (left > 0) {
      std::size_t chunk = left < sizeof sink ? left : sizeof sink;
      if (!readExact(sink, chunk)) return ReadStatus::Closed;
      left -= chunk;
    }
    return ReadStatus::TooLarge;
  }
  payload.resize(static_cast<std::size_t>(length));
  if (length > 0 && !readExact(&payload[0], payload.size())) return ReadStatus::Closed;
  return ReadStatus::Ok;
}

bool PacketWriter::packet(std::string_view payload) {
  if (payload.size() > wire::kMaxPayload) return false;
  char *out = begin(payload.size());
  if (!payload.empty()) std::memcpy(out, payload.data(), payload.size());
  return finish(out + payload.size());
}

void PacketWriter::grow(std::size_t least) {
  // At once room for what gathers before a flush and the largest packet
  // after it: a result of many rows then grows the buffer only once.
  const std::size_t capacity = std::max({least, 2 * capacity_, kFlushAt + 2 * wire::kMaxPayload});
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ != 0) std::memcpy(grown.get(), buffer_.get(), size_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

bool PacketWriter::flush() {
  std::size_t sent = 0;
  while (!failed_ && sent < size_) {
    ssize_t n = ::send(fd_, buffer_.get() + sent, size_ - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failed_ = true;
    else
      sent += static_cast<std::size_t>(n);
  }
  size_ = 0;
  return !failed_;
}

}  // namespace msqlsrv
