// A scripted mSQL peer on loopback, for tests of the client library and the
// drivers. It accepts connections one after another; each connection plays
// its own script of actions (send a packet, send raw bytes, read a packet,
// close), then keeps reading packets until the client hangs up. Every packet
// it reads is recorded.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "msql_wire.h"
#include "temp_dir.h"

namespace kelpo::testing {

struct FakeAction {
  enum class Kind { SendPacket, SendRaw, ReadPacket, Close, Stream, Stall, Pause };
  Kind kind;
  std::string bytes;     // payload for SendPacket, exact bytes for SendRaw
  int milliseconds = 0;  // for Pause
};

using FakeScript = std::vector<FakeAction>;

// Script builders.
FakeAction sendPacket(std::string payload);
FakeAction sendRaw(std::string bytes);
FakeAction readPacket();
FakeAction closeConnection();
// Sends `bytes` again and again, without end, until the client goes away
// (the script ends there); see FakeServer::streamsCutShort.
FakeAction streamRaw(std::string bytes);
// Neither reads nor sends again until the server is destroyed: a peer that
// has stopped listening.
FakeAction stall();
// Waits before the next action: a slow server.
FakeAction pauseFor(int milliseconds);

// A packet header (4 bytes, little-endian) for the given length.
std::string packetHeader(uint32_t length);

// The usual opening: greeting "0:22:2.0.1\n" (or the given one), read the
// login packet, answer it with "-100:\n".
FakeScript loginScript(const std::string &greeting = "0:22:2.0.1\n");

// One request of the client (read its packet) and the server's `reply` to it.
FakeScript queryScript(const FakeScript &reply);

// Appends `more` to `script`, for building scripts from pieces.
FakeScript operator+(FakeScript script, const FakeScript &more);

// ---- Result sets ----------------------------------------------------------

using FakeValue = std::optional<std::string>;  // nullopt is SQL NULL
using FakeRow = std::vector<FakeValue>;

// The payload of one row packet: each value as its length, a colon and its
// bytes; NULL as "-2:".
std::string rowPayload(const FakeRow &values);

struct FakeColumn {
  std::string table;
  std::string name;
  int type = msql::wire::kCharType;  // server type code
  int length = 0;
  bool notNull = false;
};

// The description row of a column: table, name, type, length, and "Y"/"N"
// for NOT NULL and the second attribute.
FakeRow describeColumn(const FakeColumn &column);

// The packet that ends a sequence of rows: "-100:\n".
FakeAction endOfData();

// A complete reply to a query with a result set: the status line
// "1:<columns>\n", the data rows, the end marker, the descriptions, the end
// marker.
FakeScript resultSetReply(const std::vector<FakeColumn> &columns, const std::vector<FakeRow> &rows);

// ---- Client configuration ---------------------------------------------------

// A temporary msql.conf that sends the client to `port` on loopback; removed
// with its directory on destruction.
class FakeClientConfig {
 public:
  explicit FakeClientConfig(int port);
  ~FakeClientConfig();
  FakeClientConfig(const FakeClientConfig &) = delete;
  FakeClientConfig &operator=(const FakeClientConfig &) = delete;
  const std::string &path() const { return path_; }

 private:
  TempDir directory_{"msqlconf"};
  std::string path_;
};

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

  // How many endless streams ended because the client went away while the
  // server was still sending.
  int streamsCutShort();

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
  bool stopping_ = false;  // the destructor runs: stalls end
  int streamsCutShort_ = 0;
  std::vector<std::string> received_;
};

}  // namespace kelpo::testing
