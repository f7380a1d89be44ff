// The replay server's bytes: packets, requests and pre-rendered replies.
// Pure functions, no sockets, so they can be tested and checked byte by byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msql_wire.h"

namespace kelpo::bench {

// The payload length a packet header announces, or nothing when it is
// negative or above the largest payload.
std::optional<std::size_t> decodePacketLength(const unsigned char header[msql::wire::kHeaderSize]);

// "<code>:<argument>\n" as the client sends it.
struct Request {
  int code = 0;               // one of msql::wire::Request
  std::string_view argument;  // without the trailing newline
};
std::optional<Request> parseRequest(std::string_view payload);
// The whole packet of a request, header included.
std::string requestPacket(int code, std::string_view argument);

// One result column as its description row tells it.
struct ReplayColumn {
  std::string table;
  std::string name;
  int type = 0;  // a field type code: msql::wire::kIntType, ...
  int length = 0;
  bool notNull = false;
};

// "<length>:<bytes>", one value inside a row packet.
void appendValue(std::string &payload, std::string_view bytes);

// How a real value is written inside a row packet.
std::string realText(double value);

// Status line, one packet per row, end of data, one description per column,
// end of data. writeRow(i, payload) fills the payload of row i.
using RowWriter = std::function<void(int index, std::string &payload)>;
void appendResult(std::string &out, const std::vector<ReplayColumn> &columns, int rowCount,
                  const RowWriter &writeRow);

// The whole reply to the bulk query over ids 1..rows, and to the small query
// for one id.
std::string renderBulkReply(int rows);
std::string renderSmallReply(int id = 1);

// Greeting, the reply to a login or a database selection, and an error.
std::string renderGreeting();
std::string renderOk();
std::string renderError(std::string_view message);

}  // namespace kelpo::bench
