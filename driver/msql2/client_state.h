// The state of the client library, in one object per process.
//
// Who owns what:
// - ClientState (one per process, clientState()) owns the packet buffer that
//   every request is formatted in, the error text, the host and version texts
//   of the last open, the debug switches, the loaded msql.conf, the pending
//   result of the last query (until msqlTakeResult hands it to the caller) and
//   the table of open connections.
// - The connection table owns one Connection per descriptor: made by
//   msqlOpenServer (or on first use of a descriptor it did not open), ended by
//   endConnection. A Connection owns its receive buffer, so bytes received for
//   one connection never reach another that later gets the same number.
// - The descriptor belongs to the caller from a successful msqlOpenServer to
//   its msqlCloseServer; a connection lost in between stays in the table, shut
//   down but open, so that its number cannot pass to anything else meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "config_parse.h"
#include "msql.h"
#include "msql_wire.h"
#include "packed_rows.h"
#include "reply.h"
#include "result_arena.h"
#include "socket_wait.h"

namespace msql {

// Size of the host and server version texts, with their NUL.
constexpr size_t kInfoTextSize = kVersionTextLimit + 1;

// Why a connection ends.
enum class EndReason {
  Closed,     // the owner closed it (msqlCloseServer)
  Refused,    // the opening failed after the TCP connection was made
  Lost,       // the server went away, or the call ran out of time
  OutOfStep,  // a reply arrived that no request asked for: lost as well
  Dropped,    // the call gave up on the rest of the reply: lost, with the
              // error text the caller set
};

class Connection {
 public:
  // `owned`: the caller already holds the descriptor (false while opening).
  Connection(int sock, bool owned);
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  int socket() const { return sock_; }
  bool lost() const { return lost_; }
  // The opening succeeded: the descriptor is the caller's now.
  void handToOwner() { owned_ = true; }
  // Starts a call: its reads and writes wait for the server until
  // `deadline`. A read that runs out of time fails like a lost connection.
  void startCall(const Deadline &deadline) {
    deadline_ = deadline;
    timedOut_ = false;
  }
  // Between requests: whether bytes arrived that no request asked for, or
  // the server hung up.
  IdleInput idleInput() const {
    return receiveEnd_ > receiveStart_ ? IdleInput::Bytes : msql::idleInput(sock_);
  }

  // Frames `payloadLength` bytes already in the payload area of the packet
  // buffer and sends them; 0, or -1 when the send failed.
  int writePacket(size_t payloadLength);
  // Reads one packet: its length (> 0), 0 when empty, -1 on failure. Bytes
  // that arrived behind the packet stay buffered for the next read.
  int readPacket() {
    lastPayloadLength_ = 0;
    // Usually the whole packet is here already: one check, no call.
    if (receiveEnd_ - receiveStart_ < wire::kHeaderSize && !fill(wire::kHeaderSize)) return -1;
    return readBufferedPacket();
  }
  // The payload of the packet last read; valid until the next read.
  std::string_view lastPayload() const {
    return std::string_view(lastPayloadData_, static_cast<size_t>(lastPayloadLength_));
  }

 private:
  friend void endConnection(Connection &conn, EndReason reason);

  // A packet is at most kHeaderSize + kMaxPayload bytes, so one always fits.
  static constexpr size_t kReceiveBufferSize = 64 * 1024;
  static_assert(kReceiveBufferSize >= wire::kHeaderSize + wire::kMaxPayload);

  bool fill(size_t length);
  int readBufferedPacket();

  int sock_;
  bool owned_;
  bool lost_ = false;
  Deadline deadline_;
  bool timedOut_ = false;  // the last wait ran out of time
  // Bytes received and not yet consumed: [receiveStart_, receiveEnd_).
  std::unique_ptr<char[]> receiveBuffer_;
  size_t receiveStart_ = 0;
  size_t receiveEnd_ = 0;
  const char *lastPayloadData_;
  int lastPayloadLength_ = 0;
};

// Ends a connection, whatever the reason. The socket is shut down once,
// with the "Server socket (%d) closed" trace line. A connection lost while
// its owner holds the descriptor stays open (shut down) until the owner's
// msqlCloseServer; every other end closes the descriptor and forgets the
// connection, so `conn` must not be used afterwards. Lost also sets the
// error text.
void endConnection(Connection &conn, EndReason reason);

class ConnectionTable {
 public:
  // The connection of `sock`; a descriptor this library did not open gets a
  // record of its own on first use, as the caller's. Null when there is no
  // memory for a new record (nothing here throws).
  Connection *find(int sock);
  // A new record for a descriptor just connected; replaces any record left
  // behind for a number whose descriptor was closed behind the library's back.
  // Null when there is no memory for it.
  Connection *open(int sock);
  void forget(int sock) { connections_.erase(sock); }
  // Closes the descriptors of lost connections and forgets every record.
  void clear();

 private:
  Connection *insert(int sock, bool owned);

  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
};

// msql.conf as loaded (2.x library only).
struct ClientConfig {
  ConfigTable table;
  bool loaded = false;
  std::string path;  // the file the table was read from; empty: none
  // The "Config Error" text of a malformed file; while set, no connection
  // is opened.
  std::string error;
  // Where msqlConfigText leaves its answer.
  char lookupBuffer[kConfigTextLimit + 1] = "";
};

// The rows of the last query's result set, until taken or replaced.
struct PendingResult {
  QueryDataRow *rows = nullptr;
  PackedRows packedRows;  // the rows instead, while they are kept packed
  int rowCount = 0;
  QueryDataRow *descriptionRows = nullptr;
  int columnCount = 0;
  ResultArena arena;  // holds both row lists

  bool empty() const {
    return rows == nullptr && packedRows.count() == 0 && descriptionRows == nullptr;
  }
  // Frees the rows (with their free traces).
  void clear();
  // Forgets the rows once their memory went elsewhere.
  void forget();
};

// The memory the result being read takes, while a ResultBudgetScope lives.
struct ResultBudget {
  bool armed = false;
  uint64_t limit = 0;  // 0: none
  uint64_t used = 0;
  bool exceeded = false;  // an allocation was refused for the limit
};

// Allocations never fail on purpose (failAllocationForTest).
constexpr int kNeverFail = 0;

struct ClientState {
  // Length bytes, payload, and room for a closing NUL.
  char packetBuffer[wire::kHeaderSize + wire::kMaxPayload + 1] = {};
  char errorText[MSQL_ERROR_TEXT_SIZE] = "";
  char hostText[kInfoTextSize] = "";
  char serverVersionText[kInfoTextSize] = "";
  int serverProtocolLevel = 0;
  int debugLevel = 0;
  bool debugSwitchesRead = false;
  ClientConfig config;
  PendingResult pending;
  ConnectionTable connections;
  // The n-th following record allocation fails (1 = the next one).
  int allocationsUntilFailure = kNeverFail;
  // msqlSetTimeLimits, in milliseconds; 0: no limit, a negative connect
  // limit: defaultConnectLimitMs.
  int connectLimitMs = -1;
  int replyLimitMs = 0;
  int defaultConnectLimitMs = MSQL_DEFAULT_CONNECT_LIMIT;
  // msqlSetResultLimit; 0: none.
  uint64_t resultLimitBytes = 0;
  ResultBudget resultBudget;

  char *payloadArea() { return packetBuffer + wire::kHeaderSize; }
  // Returns everything to its state at process start.
  void reset();
};

// The connection of `sock` for a call, which may wait for the server as
// long as the reply limit allows; null, with the error text set, when there
// is no memory for its record.
Connection *connectionFor(int sock);
// The connect limit in force (the default when the caller named none).
int connectLimitMs();

// The process's one instance.
extern ClientState theClientState;
inline ClientState &clientState() { return theClientState; }

}  // namespace msql
