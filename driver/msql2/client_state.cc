// The process's one ClientState, and returning it to its start.
#include "client_state.h"

#include <unistd.h>

#include "msql_internal.h"

namespace msql {

ClientState theClientState;

Connection &ConnectionTable::find(int sock) {
  auto found = connections_.find(sock);
  if (found != connections_.end()) return *found->second;
  return *(connections_[sock] = std::make_unique<Connection>(sock, true));
}

Connection &ConnectionTable::open(int sock) {
  return *(connections_[sock] = std::make_unique<Connection>(sock, false));
}

void ConnectionTable::clear() {
  for (auto &entry : connections_)
    if (entry.second->lost()) ::close(entry.first);
  connections_.clear();
}

void PendingResult::clear() {
  traceRowsFreed(rows);
  traceRowsFreed(descriptionRows);
  arena.clear();
  forget();
}

void PendingResult::forget() {
  rows = descriptionRows = nullptr;
  rowCount = columnCount = 0;
}

void ClientState::reset() {
  pending.clear();
  connections.clear();
  *this = ClientState();
}

void resetForTest() { clientState().reset(); }

void failAllocationForTest(int n) { clientState().allocationsUntilFailure = n; }

}  // namespace msql
