// Sending a request and checking its status reply.
#include "msql_internal.h"
#include "packet.h"
#include "reply.h"

namespace msql {

int sendRequest(Connection &conn, int code, std::initializer_list<std::string_view> args) {
  long length = formatRequest(clientState().payloadArea(), wire::kMaxPayload, code, args);
  if (length < 0) {
    // Refused before anything is sent: the connection stays usable.
    setError("Request too large (more than %d bytes)", MSQL_MAX_PAYLOAD);
    return -1;
  }
  // Every reply answers one request. Bytes waiting before this request goes
  // out answer none of ours: an extra reply, which the next read would take
  // for this request's answer. The server that hung up meanwhile is lost.
  // A lost connection may still hold unread bytes of the reply it gave
  // up on: it is gone, not out of step.
  IdleInput idle = conn.lost() ? IdleInput::Closed : conn.idleInput();
  switch (idle) {
    case IdleInput::None: break;
    case IdleInput::Bytes: endConnection(conn, EndReason::OutOfStep); return -1;
    case IdleInput::Closed: endConnection(conn, EndReason::Lost); return -1;
  }
  if (conn.writePacket(static_cast<size_t>(length)) != 0) {
    endConnection(conn, EndReason::Lost);
    return -1;
  }
  return 0;
}

int checkReply(Connection &conn) {
  if (conn.readPacket() <= 0) {
    endConnection(conn, EndReason::Lost);
    return -1;
  }
  if (leadingNumber(conn.lastPayload()) == wire::kReplyError) {
    setErrorFromReply(conn.lastPayload());
    return -1;
  }
  return 0;
}

}  // namespace msql
