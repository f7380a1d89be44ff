/*
 * Renders msql wire replies and parses requests for the replay server. Every reply is a run of
 * packets built with wire::appendPacket. A result is a column-count packet, one packet per row,
 * end-of-data, one description packet per column, then end-of-data again. Each value inside a row
 * or description is written as "length:bytes". Requests are "code:argument\n" payloads:
 * requestPacket builds them and parseRequest reads them.
 */
#include "reply_render.h"

#include <charconv>
#include <cstdio>

#include "bench_rows.h"

namespace kelpo::bench {
namespace {

namespace wire = msql::wire;
using wire::appendPacket;

}  // namespace

std::optional<std::size_t> decodePacketLength(const unsigned char header[wire::kHeaderSize]) {
  const int32_t length = wire::decodeLength(header);
  // A negative length or one above wire::kMaxPayload gives nullopt, so a reader never sizes a
  // buffer from an unchecked header.
  if (length < 0 || static_cast<std::size_t>(length) > wire::kMaxPayload) return std::nullopt;
  return static_cast<std::size_t>(length);
}

std::optional<Request> parseRequest(std::string_view payload) {
  Request request;
  const char *begin = payload.data();
  const char *end = begin + payload.size();
  // For "7:abc\n" the code is 7 and the argument is "abc". Missing digits or a missing colon give
  // nullopt.
  auto [colon, ec] = std::from_chars(begin, end, request.code);
  if (ec != std::errc() || colon == end || *colon != ':') return std::nullopt;
  std::string_view rest(colon + 1, static_cast<std::size_t>(end - colon - 1));
  // Only one trailing newline is removed; the rest of the argument is kept as sent.
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  request.argument = rest;
  return request;
}

std::string requestPacket(int code, std::string_view argument) {
  std::string payload = std::to_string(code) + ":";
  payload.append(argument);
  payload += '\n';
  std::string out;
  appendPacket(out, payload);
  return out;
}

// "abc" is appended as "3:abc", so values can hold colons.
void appendValue(std::string &payload, std::string_view bytes) {
  char length[16];
  auto [end, ec] = std::to_chars(length, length + sizeof length, bytes.size());
  (void)ec;
  payload.append(length, end);
  payload += ':';
  payload.append(bytes);
}

std::string realText(double value) {
  // As a SQLite-backed server writes a REAL: 15 significant digits, and a
  // whole number keeps a ".0" so that it still reads as a real.
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  std::string out = text;
  // %.15g writes 0.25 as "0.25" and passes it through unchanged.
  if (out.find_first_of(".nN") != std::string::npos) return out;  // has a point, inf or nan
  const auto exponent = out.find('e');
  // 2 becomes "2.0" and 1e+20 becomes "1.0e+20": ".0" goes before any exponent.
  out.insert(exponent == std::string::npos ? out.size() : exponent, ".0");
  return out;
}

void appendResult(std::string &out, const std::vector<ReplayColumn> &columns, int rowCount,
                  const RowWriter &writeRow) {
  // The first packet is "1:" followed by the column count.
  appendPacket(out, "1:" + std::to_string(columns.size()) + "\n");
  std::string payload;
  for (int i = 0; i < rowCount; ++i) {
    payload.clear();
    // writeRow fills one row's payload for a 0-based index, and the payload is cleared before each
    // row.
    writeRow(i, payload);
    appendPacket(out, payload);
  }
  appendPacket(out, wire::kEndOfDataPayload);
  for (const ReplayColumn &column : columns) {
    payload.clear();
    appendValue(payload, column.table);
    appendValue(payload, column.name);
    appendValue(payload, std::to_string(column.type));
    appendValue(payload, std::to_string(column.length));
    // The fifth field is "Y" or "N" by notNull; the sixth is always "N".
    appendValue(payload, column.notNull ? "Y" : "N");
    appendValue(payload, "N");
    appendPacket(out, payload);
  }
  appendPacket(out, wire::kEndOfDataPayload);
}

namespace {

const ReplayColumn kIdColumn{"t", "id", wire::kIntType, 4, true};

}  // namespace

std::string renderBulkReply(int rows) {
  const std::vector<ReplayColumn> columns = {kIdColumn,
                                             {"t", "name", wire::kCharType, kNameLength, false},
                                             {"t", "value", wire::kRealTypeLevel2, 8, false}};
  std::string out;
  // Reserves about 64 bytes per row plus room for the header and column descriptions, so the
  // million-row reply is not copied over and over as it grows.
  out.reserve(static_cast<std::size_t>(rows) * 64 + 256);
  appendResult(out, columns, rows, [](int index, std::string &payload) {
    // Index 0 is id 1, so ids run 1..rows with the names and values that rowName and rowValue
    // derive from them.
    const int id = index + 1;
    appendValue(payload, std::to_string(id));
    appendValue(payload, rowName(id));
    appendValue(payload, realText(rowValue(id)));
  });
  return out;
}

std::string renderSmallReply(int id) {
  std::string out;
  // A one-row, one-column result that carries only the id, with the same column description as the
  // bulk reply's id.
  appendResult(out, {kIdColumn}, 1,
               [id](int, std::string &payload) { appendValue(payload, std::to_string(id)); });
  return out;
}

std::string renderGreeting() {
  std::string out;
  // The greeting is "0:", the protocol level, then the server name.
  appendPacket(out, "0:" + std::to_string(wire::kLevel2) + ":kelpo-bench-replay\n");
  return out;
}

std::string renderOk() {
  std::string out;
  appendPacket(out, wire::kEndOfDataPayload);  // as msqlsrv answers a login
  return out;
}

std::string renderError(std::string_view message) {
  std::string out;
  appendPacket(out, std::to_string(wire::kReplyError) + ":" + std::string(message) + "\n");
  return out;
}

}  // namespace kelpo::bench
