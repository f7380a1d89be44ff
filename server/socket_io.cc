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
constexpr std::size_t kFlushAt = 64 * 1024;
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

void PacketWriter::packet(std::string_view payload) {
  std::size_t mark = begin();
  buffer_.append(payload.data(), payload.size());
  finish(mark);
}

std::size_t PacketWriter::begin() {
  std::size_t mark = buffer_.size();
  buffer_.append(wire::kHeaderSize, '\0');
  return mark;
}

bool PacketWriter::finish(std::size_t mark) {
  std::size_t length = buffer_.size() - mark - wire::kHeaderSize;
  if (length > wire::kMaxPayload) {
    buffer_.resize(mark);
    return false;
  }
  wire::encodeLength(static_cast<uint32_t>(length), &buffer_[mark]);
  if (buffer_.size() >= kFlushAt) flush();
  return true;
}

bool PacketWriter::flush() {
  std::size_t sent = 0;
  while (!failed_ && sent < buffer_.size()) {
    ssize_t n = ::send(fd_, buffer_.data() + sent, buffer_.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failed_ = true;
    else
      sent += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return !failed_;
}

}  // namespace msqlsrv
