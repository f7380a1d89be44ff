// A scripted mSQL peer on loopback, for tests of the client library and the
// drivers. It accepts connections one after another; each connection plays
// its own script of actions (send a packet, send raw bytes, read a packet,
// close), then keeps reading packets until the client hangs up. Every packet
// it reads is recorded.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelpo::testing {

struct FakeAction {
  enum class Kind { SendPacket, SendRaw, ReadPacket, Close };
  Kind kind;
  std::string bytes;  // payload for SendPacket, exact bytes for SendRaw
};

using FakeScript = std::vector<FakeAction>;

// Script builders.
FakeAction sendPacket(std::string payload);
FakeAction sendRaw(std::string bytes);
FakeAction readPacket();
FakeAction closeConnection();

// A packet header (4 bytes, little-endian) for the given length.
std::string packetHeader(uint32_t length);

// The usual opening: greeting "0:22:2.0.1\n" (or the given one), read the
// login packet, answer it with "-100:\n".
FakeScript loginScript(const std::string &greeting = "0:22:2.0.1\n");

// Appends `more` to `script`, for building scripts from pieces.
FakeScript operator+(FakeScript script, const FakeScript &more);

class FakeServer {
 public:
  // One script per connection, in the order the connections arrive.
  explicit FakeServer(std::vector<FakeScript> scripts);
  ~FakeServer();
  FakeServer(const FakeServer &) = delete;
  FakeServer &operator=(const FakeServer &) = delete;

  int port() const { return port_; }

  // Waits until every scripted connection has been served and closed by
  // either side, then returns the payloads read, in order.
  std::vector<std::string> received();

  // Waits for the connections to finish; true when all did within the time.
  bool waitDone(int milliseconds = 5000);

 private:
  void serve();
  void play(int connection, const FakeScript &script);

  int listener_ = -1;
  int port_ = 0;
  std::vector<FakeScript> scripts_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::vector<std::string> received_;
};

}  // namespace kelpo::testing
