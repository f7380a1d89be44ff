/*
 * Serves scripted byte exchanges to a client under test over a loopback TCP port. Free builder
 * functions make FakeAction values and join them into FakeScript vectors, including the packet
 * layouts of a login and of a result set. The FakeServer constructor binds the port and starts one
 * thread running serve(), which accepts connections one at a time and hands each to play() with
 * the next script. play() records every packet it reads into received_ under mutex_. received()
 * and streamsCutShort() wait on done_ for finished_ before they read that shared state, and the
 * destructor sets stopping_ to release any Stall before it joins the thread.
 */
#include "fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kelpo::testing {

namespace {

// What an endless stream hands the kernel at a time.
constexpr size_t kStreamChunkBytes = 256 * 1024;

// Loops because send may take only part of the buffer. MSG_NOSIGNAL makes a vanished peer show up
// as an error return instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const std::string &bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Returns false when the peer closes (recv gives 0) or fails before `length` bytes have arrived.
bool recvAll(int fd, char *buffer, size_t length) {
  size_t got = 0;
  while (got < length) {
    ssize_t n = ::recv(fd, buffer + got, length - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// Reads one packet; false when the peer is gone or the length is absurd.
bool readOnePacket(int fd, std::string *payload) {
  char header[msql::wire::kHeaderSize];
  if (!recvAll(fd, header, sizeof header)) return false;
  // Read unsigned: the scripted peer takes lengths a real one would refuse.
  uint32_t length = static_cast<uint32_t>(msql::wire::decodeLength(header));
  // Any length above 1,048,576 ends the connection without reading the payload. For example, a
  // length of 2,000,000 returns false before anything is allocated.
  if (length > 1u << 20) return false;
  payload->assign(length, '\0');
  // A zero length skips recv and leaves the payload empty.
  return length == 0 || recvAll(fd, payload->data(), length);
}

}  // namespace

FakeAction sendPacket(std::string payload) {
  return {FakeAction::Kind::SendPacket, std::move(payload)};
}
FakeAction sendRaw(std::string bytes) { return {FakeAction::Kind::SendRaw, std::move(bytes)}; }
FakeAction readPacket() { return {FakeAction::Kind::ReadPacket, {}}; }
FakeAction closeConnection() { return {FakeAction::Kind::Close, {}}; }
FakeAction streamRaw(std::string bytes) { return {FakeAction::Kind::Stream, std::move(bytes)}; }
FakeAction stall() { return {FakeAction::Kind::Stall, {}}; }
// Only Pause uses the third field; every other builder leaves it at 0.
FakeAction pauseFor(int milliseconds) { return {FakeAction::Kind::Pause, {}, milliseconds}; }

std::string packetHeader(uint32_t length) {
  std::string header(msql::wire::kHeaderSize, '\0');
  msql::wire::encodeLength(length, header.data());
  return header;
}

FakeScript loginScript(const std::string &greeting) {
  // Sends the greeting, reads the login packet and answers it with the end-of-data packet.
  return {sendPacket(greeting), readPacket(), endOfData()};
}

FakeScript queryScript(const FakeScript &reply) { return FakeScript{readPacket()} + reply; }

// The left script is taken by value, so a + b + c extends one copy and leaves the arguments
// untouched.
FakeScript operator+(FakeScript script, const FakeScript &more) {
  script.insert(script.end(), more.begin(), more.end());
  return script;
}

std::string rowPayload(const FakeRow &values) {
  std::string payload;
  for (const FakeValue &value : values) {
    // Lengths are byte counts. For example, the row {"ab", nullopt} becomes "2:ab-2:".
    if (!value) {
      payload += "-2:";
    } else {
      payload += std::to_string(value->size()) + ":" + *value;
    }
  }
  return payload;
}

FakeRow describeColumn(const FakeColumn &column) {
  // Table "t", name "n", length 10 and notNull true give {"t", "n", <type code>, "10", "Y", "N"}.
  // The last field is "N" whatever the column holds.
  return {column.table,
          column.name,
          std::to_string(column.type),
          std::to_string(column.length),
          std::string(column.notNull ? "Y" : "N"),
          std::string("N")};
}

FakeAction endOfData() { return sendPacket(std::string(msql::wire::kEndOfDataPayload)); }

FakeScript resultSetReply(const std::vector<FakeColumn> &columns,
                          const std::vector<FakeRow> &rows) {
  // The reply has 3 + rows + columns packets. Two columns and one row give "1:2\n", the row, an
  // end marker, two description rows and a second end marker: six packets.
  FakeScript script{sendPacket("1:" + std::to_string(columns.size()) + "\n")};
  for (const FakeRow &row : rows) script.push_back(sendPacket(rowPayload(row)));
  script.push_back(endOfData());
  for (const FakeColumn &column : columns)
    script.push_back(sendPacket(rowPayload(describeColumn(column))));
  script.push_back(endOfData());
  return script;
}

// directory_ is declared before path_, so the directory exists by the time this initializer writes
// into it.
FakeClientConfig::FakeClientConfig(int port)
    : path_(directory_.write("msql.conf", "[general]\ntcp_port = " + std::to_string(port) + "\n")) {
}

FakeClientConfig::~FakeClientConfig() = default;

FakeServer::FakeServer(std::vector<FakeScript> scripts) : scripts_(std::move(scripts)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("fake server: socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port. getsockname reads the chosen port back into
  // `address`.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
    ::close(listener_);
    throw std::runtime_error("fake server: bind/listen");
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last, once listener_ and port_ are set, because serve() uses the listener at
  // once.
  thread_ = std::thread([this] { serve(); });
}

FakeServer::~FakeServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // stopping_ is written under the mutex so that a Stall waiting on done_ sees it when the
    // notify wakes it.
    stopping_ = true;
  }
  done_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
}

void FakeServer::serve() {
  for (const FakeScript &script : scripts_) {
    pollfd waiting{listener_, POLLIN, 0};
    // Each connection is awaited for at most 10 s. A timeout or error stops serving and leaves the
    // remaining scripts unplayed, while finished_ is still set below.
    if (::poll(&waiting, 1, 10000) <= 0) break;  // no client came
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) break;
    play(connection, script);
    ::close(connection);
  }
  // finished_ is set whether all scripts ran or the loop broke early, and it wakes waitDone().
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  done_.notify_all();
}

void FakeServer::play(int connection, const FakeScript &script) {
  // The mutex is needed because received() reads received_ from the test's thread.
  auto record = [this](std::string payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(std::move(payload));
  };
  for (const FakeAction &action : script) {
    std::string payload;
    switch (action.kind) {
      case FakeAction::Kind::SendPacket:
        // The header carries the payload's size. A failed send ends this connection quietly, and
        // serve() then closes the socket.
        if (!sendAll(connection, packetHeader(action.bytes.size()) + action.bytes)) return;
        break;
      case FakeAction::Kind::SendRaw:
        if (!sendAll(connection, action.bytes)) return;
        break;
      case FakeAction::Kind::ReadPacket:
        if (!readOnePacket(connection, &payload)) return;
        record(std::move(payload));
        break;
      case FakeAction::Kind::Close: return;
      case FakeAction::Kind::Stream: {
        // Large sends keep the client's socket full, as a fast server would.
        std::string chunk;
        while (chunk.size() < kStreamChunkBytes) chunk += action.bytes;
        // The chunk repeats `bytes` until it reaches at least 256 KiB; 100-byte input gives 2,622
        // copies, or 262,200 bytes. Sending continues until a send fails, and only that failure
        // counts as a cut-short stream.
        while (sendAll(connection, chunk)) {
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++streamsCutShort_;
        return;
      }
      case FakeAction::Kind::Pause:
        std::this_thread::sleep_for(std::chrono::milliseconds(action.milliseconds));
        break;
      case FakeAction::Kind::Stall: {
        std::unique_lock<std::mutex> lock(mutex_);
        // Blocks until the destructor sets stopping_. Until then finished_ stays false, so
        // received() and streamsCutShort() return only when their 5000 ms wait runs out.
        done_.wait(lock, [this] { return stopping_; });
        return;
      }
    }
  }
  // Past the script: record whatever else arrives until the client hangs up.
  std::string payload;
  while (readOnePacket(connection, &payload)) record(std::move(payload));
}

bool FakeServer::waitDone(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns the predicate's value: true once finished_ is set, false if the time ran out first.
  return done_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [this] { return finished_; });
}

int FakeServer::streamsCutShort() {
  // The result is ignored, so after a timeout the count is read while serving may still go on.
  waitDone();
  std::lock_guard<std::mutex> lock(mutex_);
  return streamsCutShort_;
}

std::vector<std::string> FakeServer::received() {
  waitDone();
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

}  // namespace kelpo::testing
