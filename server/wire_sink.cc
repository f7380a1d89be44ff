#include "wire_sink.h"

#include "msql_wire.h"
#include "reply.h"

namespace msqlsrv {

void WireSink::error(std::string_view message) { out_.packet(errorReply(message)); }

void WireSink::done(long long count) { out_.packet(countReply(count)); }

void WireSink::begin(int columns) { out_.packet(resultHeader(columns)); }

bool WireSink::row(const std::vector<ValueView> &values) {
  std::size_t mark = out_.buffer().size();
  appendRowPacket(out_.buffer(), values);  // the header's room, then the payload
  if (!out_.finish(mark)) {
    out_.packet(errorReply(overLimit("Row too large to send")));
    return false;
  }
  return !out_.failed();
}

void WireSink::end(const std::vector<ColumnDescription> &columns) {
  out_.packet(msql::wire::kEndOfDataPayload);
  for (const ColumnDescription &column : columns) {
    std::size_t mark = out_.begin();
    appendDescription(out_.buffer(), column);
    out_.finish(mark);  // six short values: never above the limit
  }
  out_.packet(msql::wire::kEndOfDataPayload);
}

}  // namespace msqlsrv
