// Results as the library stores them: replies that arrive in any pieces,
// and results large enough to span many blocks of their arena.
#include <string>

#include "msql_test_support.h"

namespace msql {
namespace {

using MsqlStorageTest = MsqlTest;

// The bytes of a whole reply, as a server would stream them.
std::string replyBytes(const std::vector<FakeColumn> &columns, const std::vector<FakeRow> &rows) {
  std::string bytes;
  for (const FakeAction &action : resultSetReply(columns, rows))
    bytes += packetHeader(static_cast<uint32_t>(action.bytes.size())) + action.bytes;
  return bytes;
}

// Checks every row and the one description of a taken result.
void expectRows(ResultHandle *res, const std::vector<FakeRow> &rows, const char *label) {
  ASSERT_NE(res, nullptr) << label;
  ASSERT_EQ(res->numRows, static_cast<int>(rows.size())) << label;
  for (size_t r = 0; r < rows.size(); ++r) {
    char **values = msqlNextRow(res);
    ASSERT_NE(values, nullptr) << label << " row " << r;
    for (size_t i = 0; i < rows[r].size(); ++i) {
      if (!rows[r][i]) {
        EXPECT_EQ(values[i], nullptr) << label << " row " << r;
      } else {
        ASSERT_NE(values[i], nullptr) << label << " row " << r;
        EXPECT_EQ(std::string(values[i]), *rows[r][i]) << label << " row " << r;
      }
    }
  }
  EXPECT_EQ(msqlNextRow(res), nullptr) << label;
  FieldListEntry *field = msqlNextField(res);
  ASSERT_NE(field, nullptr) << label;
  EXPECT_STREQ(field->name, "v") << label;
}

TEST_F(MsqlStorageTest, ReplyBytesMayArriveInAnyPieces) {
  std::vector<FakeColumn> columns = {{"t", "v", 2, 40}, {"t", "w", 1, 4}};
  std::vector<FakeRow> rows;
  for (int i = 0; i < 50; ++i)
    rows.push_back({std::string(static_cast<size_t>(i), 'a' + i % 26),
                    i % 7 ? FakeValue(std::to_string(i)) : std::nullopt});
  const std::string bytes = replyBytes(columns, rows);
  struct Case {
    const char *label;
    std::vector<size_t> cuts;  // offsets where a new write begins
  } cases[] = {
      {"one write", {}},
      {"inside the first header", {2}},
      {"inside a later header and payload", {100, 102, 350, 351}},
      {"a byte at a time at the end", {bytes.size() - 3, bytes.size() - 2, bytes.size() - 1}},
  };
  for (const Case &c : cases) {
    FakeScript script = loginScript() + FakeScript{readPacket()};
    size_t from = 0;
    for (size_t cut : c.cuts) {
      script.push_back(sendRaw(bytes.substr(from, cut - from)));
      from = cut;
    }
    script.push_back(sendRaw(bytes.substr(from)));
    script = script + FakeScript{readPacket(), sendPacket("1\n")};
    serve({script});
    int sock = open();
    ASSERT_GE(sock, 0) << c.label;
    EXPECT_EQ(msqlSendQuery(sock, "select"), static_cast<int>(rows.size())) << c.label;
    ResultHandle *res = msqlTakeResult();
    expectRows(res, rows, c.label);
    msqlReleaseResult(res);
    EXPECT_EQ(msqlSendQuery(sock, "insert"), 1) << c.label;  // still in step
    msqlCloseServer(sock);
    EXPECT_TRUE(server().waitDone()) << c.label;
  }
}

TEST_F(MsqlStorageTest, LargeResultsSpanManyBlocks) {
  std::vector<FakeColumn> columns = {{"t", "v", 2, 32000}};
  std::vector<FakeRow> rows;
  for (int i = 0; i < 6000; ++i) {
    if (i % 11 == 0)
      rows.push_back({std::nullopt});
    else
      rows.push_back({std::string(static_cast<size_t>(i % 900), static_cast<char>('A' + i % 26))});
  }
  rows.insert(rows.begin() + 3, FakeRow{std::string(32000, 'x')});  // more than a small block
  rows.push_back({std::string(32000, 'y')});
  serve({loginScript() + queryScript(resultSetReply(columns, rows))});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlSendQuery(sock, "select v"), static_cast<int>(rows.size()));
  ResultHandle *res = msqlTakeResult();
  expectRows(res, rows, "large");
  msqlDataSeek(res, 3);
  char **row = msqlNextRow(res);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::string(row[0]), std::string(32000, 'x'));
  msqlReleaseResult(res);  // ASan checks that every block goes
  msqlCloseServer(sock);
}

// A status line may announce any number of columns; the rows still have
// to hold them, and no memory is set aside for what they cannot hold.
TEST_F(MsqlStorageTest, AnnouncedWidthCostsNoMoreThanTheRowsHold) {
  serve({loginScript() +
         FakeScript{readPacket(), sendPacket("1:2000000000\n"), sendPacket("1:a"), endOfData(),
                    endOfData(), readPacket(), sendPacket("1:2000000000\n"), endOfData(),
                    sendPacket(rowPayload(describeColumn({"t", "v", 2, 4}))), endOfData()}});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlSendQuery(sock, "select"), -1);
  EXPECT_EQ(errorText(), "Bad row received from server (too few values)");
  EXPECT_EQ(msqlSendQuery(sock, "select"), 0);
  ResultHandle *res = msqlTakeResult();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->numRows, 0);
  EXPECT_EQ(res->numFields, 1);
  msqlReleaseResult(res);
  msqlCloseServer(sock);
}

}  // namespace
}  // namespace msql
