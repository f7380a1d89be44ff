// The catalog and administration requests only 2.x servers know; the 1.x
// library is built without them.
#include <cstdio>

#include "client_state.h"
#include "msql_internal.h"
#include "reply.h"

namespace msql {
namespace {

int getServerStats(Connection &conn) {
  if (sendRequest(conn, wire::REQ_SERVER_STATS, {}) != 0) return -1;
  while (true) {
    if (conn.readPacket() <= 0) {
      endConnection(conn, EndReason::Lost);
      return -1;
    }
    std::string_view line = conn.lastPayload();
    if (leadingNumber(line) == wire::kEndOfData) break;
    // Text, not a format: percent signs pass unchanged.
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace msql

ResultHandle *msqlListIndex(int sock, const char *table, const char *index) {
  msqlTrace(DEBUG_API, "msqlListIndex(%d,%s,%s)\n", sock, table ? table : "", index ? index : "");
  msql::Connection *conn = msql::connectionFor(sock);
  if (conn == nullptr) return nullptr;
  return msql::listRequest(*conn, msql::wire::REQ_LIST_INDEX, "Index",
                           {msql::textOrEmpty(table), msql::textOrEmpty(index)});
}

int msqlGetServerStats(int sock) {
  msqlTrace(DEBUG_API, "msqlGetServerStats(%d)\n", sock);
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? -1 : msql::getServerStats(*conn);
}
