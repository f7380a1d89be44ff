#include "reply.h"

#include <charconv>
#include <cstring>

#include "msql_wire.h"
#include "value_writer.h"

namespace msqlsrv {

void appendValue(std::string &row, std::string_view bytes) {
  char length[24];  // runs for every value of every row: no temporary string
  char *end = std::to_chars(length, length + sizeof length, bytes.size()).ptr;
  *end++ = ':';
  row.append(length, static_cast<std::size_t>(end - length));
  row.append(bytes.data(), bytes.size());
}

void appendNull(std::string &row) { row.append(kNullValue, kNullValueSize); }

namespace {

// A row of any width: sized once, then written straight into the string.
void appendWideRow(std::string &row, std::size_t headerRoom, const std::vector<ValueView> &values) {
  std::size_t size = headerRoom;
  for (const ValueView &value : values)
    size += value.null ? kNullValueSize : decimalDigits(value.size) + 1 + value.size;
  const std::size_t start = row.size();
  row.resize(start + size);
  char *out = &row[start] + headerRoom;
  for (const ValueView &value : values)
    out = value.null ? writeNull(out) : writeValue(out, value.data, value.size);
}

// Rows shorter than this are written on the stack and appended with one
// copy: growing the string by the row's size would first zero-fill it.
constexpr std::size_t kShortRow = 2048;

void appendRowAfter(std::string &row, std::size_t headerRoom,
                    const std::vector<ValueView> &values) {
  char block[kShortRow];
  std::memset(block, 0, headerRoom);
  char *out = block + headerRoom;
  for (const ValueView &value : values) {
    const auto room = static_cast<std::size_t>(block + kShortRow - out);
    if (value.null) {
      if (room < kNullValueSize) return appendWideRow(row, headerRoom, values);
      out = writeNull(out);
      continue;
    }
    if (room < kValuePrefixRoom || room - kValuePrefixRoom < value.size)
      return appendWideRow(row, headerRoom, values);
    out = writeValue(out, value.data, value.size);
  }
  row.append(block, static_cast<std::size_t>(out - block));
}

}  // namespace

void appendRow(std::string &row, const std::vector<ValueView> &values) {
  appendRowAfter(row, 0, values);
}

void appendRowPacket(std::string &out, const std::vector<ValueView> &values) {
  appendRowAfter(out, msql::wire::kHeaderSize, values);
}

namespace {

// A flag of a column description.
char *writeFlag(char *out, bool flag) { return writeValue(out, flag ? "Y" : "N", 1); }

}  // namespace

std::size_t descriptionRoom(const ColumnDescription &column) {
  return column.table.size() + column.name.size() + 2 * kValuePrefixRoom + 2 * kIntegerValueRoom +
         2 * (kValuePrefixRoom + 1);
}

char *writeDescription(char *out, const ColumnDescription &column) {
  out = writeValue(out, column.table.data(), column.table.size());
  out = writeValue(out, column.name.data(), column.name.size());
  out = writeIntegerValue(out, column.type);
  out = writeIntegerValue(out, column.length);
  out = writeFlag(out, column.notNull);
  return writeFlag(out, column.unique);
}

void appendDescription(std::string &row, const ColumnDescription &column) {
  const std::size_t start = row.size();
  row.resize(start + descriptionRoom(column));
  char *end = writeDescription(&row[start], column);
  row.resize(static_cast<std::size_t>(end - row.data()));
}

std::string overLimit(std::string_view what) {
  return std::string(what) + " (limit " + std::to_string(msql::wire::kMaxPayload) + " bytes)";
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
