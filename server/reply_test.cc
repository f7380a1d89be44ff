#include "reply.h"

#include <gtest/gtest.h>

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
