// Sending a request and checking its status reply.
#include "msql_internal.h"
#include "packet.h"
#include "reply.h"

namespace msql {

void connectionLost(int sock) {
  abandonSocket(sock);
  setError("MSQL server has gone away");
}

int sendRequest(int sock, int code, std::initializer_list<std::string_view> args) {
  long length = formatRequest(payloadArea(), MSQL_MAX_PAYLOAD, code, args);
  if (length < 0) {
    // Refused before anything is sent: the connection stays usable.
    setError("Request too large (more than %d bytes)", MSQL_MAX_PAYLOAD);
    return -1;
  }
  if (msqlWritePacket(sock, static_cast<size_t>(length)) != 0) {
    connectionLost(sock);
    return -1;
  }
  return 0;
}

int checkReply(int sock) {
  if (msqlReadPacket(sock) <= 0) {
    connectionLost(sock);
    return -1;
  }
  if (leadingNumber(lastPayload()) == REPLY_ERROR) {
    setErrorFromReply(lastPayload());
    return -1;
  }
  return 0;
}

}  // namespace msql
