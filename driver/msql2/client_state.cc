// The process's one ClientState, and returning it to its start.
#include "client_state.h"

#include <unistd.h>

#include <new>

#include "msql_internal.h"

namespace msql {

// This is the only instance; clientState() returns it, and every part of the library shares it.
ClientState theClientState;

// A descriptor seen for the first time gets a record marked as the caller's (owned = true).
Connection *ConnectionTable::find(int sock) {
  auto found = connections_.find(sock);
  if (found != connections_.end()) return found->second.get();
  return insert(sock, true);
}

// A descriptor being opened is not the caller's until handToOwner runs.
Connection *ConnectionTable::open(int sock) { return insert(sock, false); }

// The one place where the library's containers allocate: the C interface
// above it must not throw, so running out of memory becomes a null record.
Connection *ConnectionTable::insert(int sock, bool owned) {
  try {
    auto conn = std::make_unique<Connection>(sock, owned);
    Connection *record = conn.get();
    // Assigning over an existing entry destroys the older record, along with any bytes still
    // buffered for that number.
    connections_[sock] = std::move(conn);
    return record;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// Every call starts its own deadline from the reply limit. For example, msqlSetTimeLimits(-1, 50)
// gives each later call 50 ms.
Connection *connectionFor(int sock) {
  Connection *conn = clientState().connections.find(sock);
  if (conn == nullptr) {
    setError("%s", kConnectionOutOfMemoryText);
    return nullptr;
  }
  conn->startCall(Deadline::after(clientState().replyLimitMs));
  return conn;
}

// A negative connect limit means the default. 0 is passed through, and means no limit.
int connectLimitMs() {
  const ClientState &state = clientState();
  return state.connectLimitMs < 0 ? state.defaultConnectLimitMs : state.connectLimitMs;
}

// Only lost connections are closed here. Their descriptors are kept open, shut down, until the
// owner's close, and forgetting them would leave them open.
void ConnectionTable::clear() {
  for (auto &entry : connections_)
    if (entry.second->lost()) ::close(entry.first);
  connections_.clear();
}

void PendingResult::clear() {
  traceRowsFreed(rows);
  traceRowsFreed(descriptionRows);
  packedRows.clear();
  arena.clear();
  forget();
}

void PendingResult::forget() {
  rows = descriptionRows = nullptr;
  rowCount = columnCount = 0;
}

// The rows and connections are cleared before the fresh state is assigned. Assignment alone would
// drop lost descriptors without closing them and skip the free traces.
void ClientState::reset() {
  pending.clear();
  connections.clear();
  *this = ClientState();
}

void resetForTest() { clientState().reset(); }

void failAllocationForTest(int n) { clientState().allocationsUntilFailure = n; }

void setDefaultConnectLimitForTest(int milliseconds) {
  clientState().defaultConnectLimitMs = milliseconds;
}

}  // namespace msql

// This is read while the next result is being read. 0 removes the limit.
void msqlSetResultLimit(uint64_t bytes) { msql::clientState().resultLimitBytes = bytes; }

// The reply limit applies from the next call's connectionFor onward.
void msqlSetTimeLimits(int connectLimit, int replyLimit) {
  msql::ClientState &state = msql::clientState();
  state.connectLimitMs = connectLimit;
  state.replyLimitMs = replyLimit;
}
