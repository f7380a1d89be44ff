// Reply payloads: status lines, error lines and row packets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msqlsrv {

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
// The six values of a column description row.
void appendDescription(std::string &row, const ColumnDescription &column);

// "-1:<message>\n"; the message is kept to one line.
std::string errorReply(std::string_view message);
// "<number>\n": the leading number alone, as INSERT, UPDATE and DELETE answer.
std::string countReply(long long number);
// "1:<columns>\n", the status line that announces a result set.
std::string resultHeader(int columns);

}  // namespace msqlsrv
