#include "reply.h"

#include <charconv>
#include <cstring>

#include "msql_wire.h"

namespace msqlsrv {

void appendValue(std::string &row, std::string_view bytes) {
  char length[24];  // runs for every value of every row: no temporary string
  char *end = std::to_chars(length, length + sizeof length, bytes.size()).ptr;
  *end++ = ':';
  row.append(length, static_cast<std::size_t>(end - length));
  row.append(bytes.data(), bytes.size());
}

namespace {

// msql::wire::kNullValueLength and its colon, written out: it runs for every
// NULL of every row.
constexpr std::string_view kNullValue = "-2:";

// Digits of a value length; lengths are below kLargestValue, far below 1e12.
std::size_t lengthDigits(std::size_t n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

void appendNull(std::string &row) { row.append(kNullValue); }

namespace {

// A row of any width: sized once, then copied straight into the string.
void appendWideRow(std::string &row, std::size_t headerRoom, const std::vector<ValueView> &values) {
  std::size_t size = headerRoom;
  for (const ValueView &value : values)
    size += value.null ? kNullValue.size() : lengthDigits(value.size) + 1 + value.size;
  const std::size_t start = row.size();
  row.resize(start + size);
  char *out = &row[start] + headerRoom;
  char *const last = &row[start] + size;
  for (const ValueView &value : values) {
    if (value.null) {
      std::memcpy(out, kNullValue.data(), kNullValue.size());
      out += kNullValue.size();
      continue;
    }
    out = std::to_chars(out, last, value.size).ptr;
    *out++ = ':';
    if (value.size != 0) std::memcpy(out, value.data, value.size);
    out += value.size;
  }
}

// Rows shorter than this are written on the stack and appended with one
// copy: growing the string by the row's size would first zero-fill it.
constexpr std::size_t kShortRow = 2048;
// The most digits a value length takes.
constexpr std::size_t kLengthDigits = 20;

// Most values are shorter than 100 bytes: their length takes no division loop.
char *writeLength(char *out, std::size_t size) {
  if (size < 10) {
    *out = static_cast<char>('0' + size);
    return out + 1;
  }
  if (size < 100) {
    out[0] = static_cast<char>('0' + size / 10);
    out[1] = static_cast<char>('0' + size % 10);
    return out + 2;
  }
  return std::to_chars(out, out + kLengthDigits, size).ptr;
}

// Copies n bytes. Values are mostly short, and fixed-size copies of their
// first and last bytes (overlapping in the middle) are a few moves where a
// call to memcpy costs more than the copy.
inline void copyBytes(char *to, const char *from, std::size_t n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 32) {
    std::memcpy(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

void appendRowAfter(std::string &row, std::size_t headerRoom,
                    const std::vector<ValueView> &values) {
  char block[kShortRow];
  std::memset(block, 0, headerRoom);
  char *out = block + headerRoom;
  for (const ValueView &value : values) {
    const auto room = static_cast<std::size_t>(block + kShortRow - out);
    if (value.null) {
      if (room < kNullValue.size()) return appendWideRow(row, headerRoom, values);
      std::memcpy(out, kNullValue.data(), kNullValue.size());
      out += kNullValue.size();
      continue;
    }
    if (room < kLengthDigits + 1 || room - kLengthDigits - 1 < value.size)
      return appendWideRow(row, headerRoom, values);
    out = writeLength(out, value.size);
    *out++ = ':';
    copyBytes(out, value.data, value.size);
    out += value.size;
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

// A number as a row value; runs for every column of every result, so it
// makes no temporary string.
void appendNumber(std::string &row, int number) {
  char text[16];
  char *end = std::to_chars(text, text + sizeof text, number).ptr;
  appendValue(row, std::string_view(text, static_cast<std::size_t>(end - text)));
}

}  // namespace

void appendDescription(std::string &row, const ColumnDescription &column) {
  appendValue(row, column.table);
  appendValue(row, column.name);
  appendNumber(row, column.type);
  appendNumber(row, column.length);
  appendValue(row, column.notNull ? "Y" : "N");
  appendValue(row, column.unique ? "Y" : "N");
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
