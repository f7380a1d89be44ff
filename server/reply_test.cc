#include "reply.h"

#include <gtest/gtest.h>

#include "msql_wire.h"

namespace msqlsrv {
namespace {

TEST(Reply, RowValuesCarryTheirBytesUnchanged) {
  std::string row;
  appendValue(row, "O'Neil");
  appendNull(row);
  appendValue(row, "");
  appendValue(row, std::string_view("a:\nb\0c", 6));
  EXPECT_EQ(row, std::string("6:O'Neil-2:0:6:a:\nb\0c", 21));
}

// appendRow writes in one go what the value-by-value encoding writes.
TEST(Reply, RowEncodedInOneGoMatchesValueByValue) {
  const std::string wide(12345, 'w');
  const std::vector<std::vector<ValueView>> rows = {
      {},
      {{"1", 1, false}, {"kelpo-bench-row-0000000000000001", 32, false}, {"0.25", 4, false}},
      {{nullptr, 0, true}, {"", 0, false}, {nullptr, 0, true}},
      {{"-9223372036854775808", 20, false}, {"-1.5e-07", 8, false}, {"Inf", 3, false}},
      {{"a:\nb\0c", 6, false}, {"-2:", 3, false}, {"", 0, false}},
      {{wide.data(), wide.size(), false}, {"123456789", 9, false}},
      // Rows around the size that is written on the stack.
      {{"1", 1, false}, {wide.data(), 2030, false}, {nullptr, 0, true}},
      {{"1", 1, false}, {wide.data(), 2040, false}, {nullptr, 0, true}},
      {{wide.data(), 2043, false}},
      std::vector<ValueView>(700, ValueView{nullptr, 0, true}),
  };
  // Every length up to 40, where short values are copied in pieces.
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDE";
  std::vector<std::vector<ValueView>> allRows = rows;
  for (std::size_t n = 0; n <= 40; ++n)
    allRows.push_back({{digits.data(), n, false}, {"x", 1, false}});
  for (const std::vector<ValueView> &values : allRows) {
    std::string byValue = "prefix", inOneGo = "prefix";
    for (const ValueView &value : values) {
      if (value.null)
        appendNull(byValue);
      else
        appendValue(byValue, std::string_view(value.data, value.size));
    }
    appendRow(inOneGo, values);
    EXPECT_EQ(inOneGo, byValue);
    std::string packet = "prefix";
    appendRowPacket(packet, values);
    EXPECT_EQ(packet.substr(0, 6), "prefix");
    EXPECT_EQ(packet.substr(6 + msql::wire::kHeaderSize), byValue.substr(6));
  }
}

TEST(Reply, DescriptionHasSixValues) {
  std::string row;
  appendDescription(row, ColumnDescription{"people", "name", 2, 30, true, false});
  EXPECT_EQ(row, "6:people4:name1:22:301:Y1:N");
}

TEST(Reply, StatusLines) {
  EXPECT_EQ(errorReply("no such table: x"), "-1:no such table: x\n");
  EXPECT_EQ(errorReply("two\nlines"), "-1:two lines\n");
  EXPECT_EQ(countReply(3), "3\n");
  EXPECT_EQ(resultHeader(2), "1:2\n");
}

}  // namespace
}  // namespace msqlsrv
