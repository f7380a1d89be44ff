#include "wire_sink.h"

#include "msql_wire.h"
#include "reply.h"
#include "row_reader.h"

namespace msqlsrv {

void WireSink::error(std::string_view message) { out_.packet(errorReply(message)); }

void WireSink::done(long long count) { out_.packet(countReply(count)); }

void WireSink::begin(int columns) { out_.packet(resultHeader(columns)); }

bool WireSink::row(const ResultRow &row) {
  // Room for the largest payload that may be sent and the most a value asks
  // for beyond it: a row that does not fit is above the limit.
  constexpr std::size_t kRoom = msql::wire::kMaxPayload + RowReader::kValueRoom;
  char *payload = out_.begin(kRoom);
  if (!out_.finish(row.encode(payload, payload + kRoom))) {
    out_.packet(errorReply(overLimit("Row too large to send")));
    return false;
  }
  return !out_.failed();
}

void WireSink::end(const std::vector<ColumnDescription> &columns) {
  out_.packet(msql::wire::kEndOfDataPayload);
  for (const ColumnDescription &column : columns) {
    char *out = out_.begin(descriptionRoom(column));
    out_.finish(writeDescription(out, column));  // six short values: never above the limit
  }
  out_.packet(msql::wire::kEndOfDataPayload);
}

}  // namespace msqlsrv
