// Reply payloads: status lines, error lines and row packets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace msqlsrv {

// A value of a result row, valid until the next row is stepped.
struct ValueView {
  const char *data = nullptr;
  std::size_t size = 0;
  bool null = false;
};

// One column of a result as the clients see it.
struct ColumnDescription {
  std::string table;
  std::string name;
  int type = 0;
  int length = 0;
  bool notNull = false;
  bool unique = false;
};

// "<length>:<bytes>", the encoding of one value inside a row packet.
void appendValue(std::string &row, std::string_view bytes);
// "-2:", an SQL NULL inside a row packet.
void appendNull(std::string &row);
// A whole row packet payload: each value as appendValue or appendNull
// writes it. Sizes the buffer once and copies straight into it: it runs for
// every row of every result.
void appendRow(std::string &row, const std::vector<ValueView> &values);
// A whole row packet: msql::wire::kHeaderSize bytes of room for its header,
// which the packet writer's finish() fills in, then the payload as appendRow
// writes it. One copy into the send buffer per row.
void appendRowPacket(std::string &out, const std::vector<ValueView> &values);
// The six values of a column description row.
void appendDescription(std::string &row, const ColumnDescription &column);
// The same row written at `out`, which has room for descriptionRoom(column)
// bytes; returns its end.
std::size_t descriptionRoom(const ColumnDescription &column);
char *writeDescription(char *out, const ColumnDescription &column);

// "<what> (limit 32768 bytes)": a packet that cannot be sent or taken.
std::string overLimit(std::string_view what);
// "-1:<message>\n"; the message is kept to one line.
std::string errorReply(std::string_view message);
// "<number>\n": the leading number alone, as INSERT, UPDATE and DELETE answer.
std::string countReply(long long number);
// "1:<columns>\n", the status line that announces a result set.
std::string resultHeader(int columns);

}  // namespace msqlsrv
