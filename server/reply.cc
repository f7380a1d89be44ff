#include "reply.h"

#include <charconv>

#include "msql_wire.h"

namespace msqlsrv {

void appendValue(std::string &row, std::string_view bytes) {
  char length[24];  // runs for every value of every row: no temporary string
  char *end = std::to_chars(length, length + sizeof length, bytes.size()).ptr;
  *end++ = ':';
  row.append(length, static_cast<std::size_t>(end - length));
  row.append(bytes.data(), bytes.size());
}

// msql::wire::kNullValueLength and its colon, written out: it runs for every
// NULL of every row.
void appendNull(std::string &row) { row += "-2:"; }

void appendDescription(std::string &row, const ColumnDescription &column) {
  appendValue(row, column.table);
  appendValue(row, column.name);
  appendValue(row, std::to_string(column.type));
  appendValue(row, std::to_string(column.length));
  appendValue(row, column.notNull ? "Y" : "N");
  appendValue(row, column.unique ? "Y" : "N");
}

std::string errorReply(std::string_view message) {
  // Clients keep 159 characters; a little more does no harm, a whole query
  // echoed back in a message is just noise.
  constexpr std::size_t kMaxMessage = 400;
  std::string out = std::to_string(msql::wire::kReplyError) + ":";
  for (std::size_t i = 0; i < message.size() && i < kMaxMessage; ++i) {
    char c = message[i];
    out += (c == '\n' || c == '\r' || c == '\0') ? ' ' : c;
  }
  out += '\n';
  return out;
}

std::string countReply(long long number) { return std::to_string(number) + "\n"; }

std::string resultHeader(int columns) { return "1:" + std::to_string(columns) + "\n"; }

}  // namespace msqlsrv
