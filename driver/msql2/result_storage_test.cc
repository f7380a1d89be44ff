// Results as the library stores them: replies that arrive in any pieces,
// results large enough to span many blocks, and the two layouts (rows kept
// packed, or as row records while allocations are traced) side by side.
#include <string>
#include <vector>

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

// ---- Packed rows against row records ----------------------------------------

enum class Layout { Packed, Records };

const char *nameOf(Layout layout) { return layout == Layout::Packed ? "packed" : "records"; }

// Whatever a reader of a result can observe, as lines: counts, the width
// the cursor row announces, and every value a walk of the rows returns.
class Transcript {
 public:
  // `withLengths`: each value also shows the byte count msqlRowLengths gives.
  explicit Transcript(ResultHandle *res, bool withLengths = false)
      : res_(res), withLengths_(withLengths) {
    lines_.push_back("rows " + std::to_string(res->numRows) + " fields " +
                     std::to_string(res->numFields));
  }
  // Fetches up to `count` rows, as the driver does: the width first.
  void fetch(int count) {
    for (int i = 0; i < count; ++i) {
      std::string line =
          "width " + std::to_string(res_->rowCursor != nullptr ? res_->rowCursor->width : -1);
      char **values = msqlNextRow(res_);
      if (values == nullptr) {
        lines_.push_back(line + " end");
        return;
      }
      const uint32_t *lengths = withLengths_ ? msqlRowLengths(res_) : nullptr;
      if (withLengths_ && lengths == nullptr) line += " no lengths";
      for (int v = 0; v < res_->numFields; ++v) {
        line += values[v] != nullptr ? " '" + std::string(values[v]) + "'" : " NULL";
        if (lengths != nullptr) line += "/" + std::to_string(lengths[v]);
      }
      lines_.push_back(line);
    }
  }
  void seek(int pos) {
    msqlDataSeek(res_, pos);
    lines_.push_back("seek " + std::to_string(pos));
  }
  const std::vector<std::string> &lines() const { return lines_; }

 private:
  ResultHandle *res_;
  bool withLengths_;
  std::vector<std::string> lines_;
};

// A walk of every row, then a seek to every position (and past both ends)
// with the two fetches after it.
std::vector<std::string> walk(ResultHandle *res, bool withLengths = false) {
  Transcript t(res, withLengths);
  t.fetch(res->numRows + 1);
  for (int pos = -1; pos <= res->numRows + 1; ++pos) {
    t.seek(pos);
    t.fetch(2);
  }
  t.seek(0);
  t.fetch(res->numRows + 1);
  return t.lines();
}

// The lines of a walk that fetches `rows` from the start.
std::vector<std::string> expectedRows(const std::vector<FakeRow> &rows, bool withLengths = false) {
  std::vector<std::string> lines;
  for (const FakeRow &row : rows) {
    std::string line = "width " + std::to_string(row.size());
    for (const FakeValue &value : row) {
      line += value ? " '" + std::string(value->c_str()) + "'" : " NULL";  // as a C text
      if (withLengths) line += "/" + std::to_string(value ? value->size() : 0);
    }
    lines.push_back(line);
  }
  return lines;
}

class MsqlLayoutTest : public MsqlTest {
 protected:
  // Opens a connection and sets the layout of the results read on it.
  int openIn(Layout layout) {
    int sock = open();
    clientState().debugLevel = layout == Layout::Records ? DEBUG_MALLOC : 0;
    return sock;
  }
  // Runs the query of `reply` in `layout` and walks its result.
  std::vector<std::string> walkQuery(Layout layout, const FakeScript &reply,
                                     bool withLengths = false) {
    serve({loginScript() + queryScript(reply)});
    int sock = openIn(layout);
    EXPECT_GE(sock, 0);
    ::testing::internal::CaptureStdout();  // the memory traces of the records
    std::vector<std::string> lines;
    if (msqlSendQuery(sock, "select") >= 0) {
      ResultHandle *res = msqlTakeResult();
      if (res != nullptr) lines = walk(res, withLengths);
      msqlReleaseResult(res);
    }
    std::string traces = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(traces.find("Query data row - malloc") != std::string::npos,
              layout == Layout::Records)
        << nameOf(layout);
    msqlCloseServer(sock);
    return lines;
  }
};

// Rows of `width` columns, each value chosen by `valueAt`.
template <typename ValueAt>
std::vector<FakeRow> makeRows(int count, int width, ValueAt valueAt) {
  std::vector<FakeRow> rows;
  for (int r = 0; r < count; ++r) {
    FakeRow row;
    for (int c = 0; c < width; ++c) row.push_back(valueAt(r, c));
    rows.push_back(row);
  }
  return rows;
}

std::vector<FakeColumn> makeColumns(int width) {
  std::vector<FakeColumn> columns;
  for (int c = 0; c < width; ++c) columns.push_back({"t", "c" + std::to_string(c), 2, 100});
  return columns;
}

// The largest value a row packet holds: its length, the colon and the bytes.
constexpr size_t kLargestValue = wire::kMaxPayload - 6;
static_assert(std::char_traits<char>::length("32762:") == 6 && kLargestValue == 32762);

TEST_F(MsqlLayoutTest, BothLayoutsReturnTheSameRowsSeeksAndFetches) {
  struct Case {
    const char *name;
    int width;
    std::vector<FakeRow> rows;
  } cases[] = {
      {"no rows", 2, {}},
      {"NULLs and empty texts",
       3,
       {{std::string("a"), std::nullopt, std::string("")},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::string(""), std::string(""), std::string("")},
        {std::string("x:y\n"), std::string("12"), std::nullopt}}},
      {"a NUL inside a value",
       2,
       {{std::string("ab\0cd", 5), std::string("e")}, {std::string("\0", 1), std::nullopt}}},
      {"64 columns", 64,
       makeRows(130, 64,
                [](int r, int c) -> FakeValue {
                  if ((r + c) % 9 == 0 || c == 63 - r % 2) return std::nullopt;
                  return std::string(static_cast<size_t>((r * c) % 7),
                                     static_cast<char>('a' + c % 26));
                })},
      {"the largest value",
       1,
       {{std::string(kLargestValue, 'x')}, {std::nullopt}, {std::string(kLargestValue, 'y')}}},
      // A value's length takes one byte below 255 and three from there on.
      {"lengths around one byte",
       4,
       {{std::string(254, 'a'), std::string(255, 'b'), std::string(256, 'c'), std::string("d")},
        {std::nullopt, std::string(255, 'e'), std::string(""), std::string(65, 'f')}}},
      // "0:" again and again: the packet is full and so is the row's header.
      {"the widest row of empty texts", static_cast<int>(wire::kMaxPayload / 2),
       makeRows(3, static_cast<int>(wire::kMaxPayload / 2),
                [](int, int) -> FakeValue { return std::string(); })},
      {"many blocks", 2,
       makeRows(3000, 2,
                [](int r, int c) -> FakeValue {
                  if (c == 1 && r % 13 == 0) return std::nullopt;
                  return std::string(static_cast<size_t>((r * 31 + c) % 500),
                                     static_cast<char>('A' + r % 26));
                })},
  };
  for (const Case &c : cases) {
    FakeScript reply = resultSetReply(makeColumns(c.width), c.rows);
    std::vector<std::string> packed = walkQuery(Layout::Packed, reply);
    std::vector<std::string> records = walkQuery(Layout::Records, reply);
    ASSERT_GT(packed.size(), c.rows.size()) << c.name;
    std::vector<std::string> firstWalk(packed.begin() + 1, packed.begin() + 1 + c.rows.size());
    EXPECT_EQ(firstWalk, expectedRows(c.rows)) << c.name;
    EXPECT_EQ(packed, records) << c.name;
    // Packed rows also tell each value's byte count, a NUL inside it included.
    std::vector<std::string> measured = walkQuery(Layout::Packed, reply, true);
    ASSERT_GT(measured.size(), c.rows.size()) << c.name;
    std::vector<std::string> measuredWalk(measured.begin() + 1,
                                          measured.begin() + 1 + c.rows.size());
    EXPECT_EQ(measuredWalk, expectedRows(c.rows, true)) << c.name;
    // Records keep no counts: a reader measures their texts itself.
    std::vector<std::string> unmeasured = walkQuery(Layout::Records, reply, true);
    if (!c.rows.empty() && unmeasured.size() > 1) {
      EXPECT_NE(unmeasured[1].find(" no lengths "), std::string::npos) << c.name;
    }
  }
}

TEST_F(MsqlLayoutTest, CatalogListsAreTheSameInBothLayouts) {
  std::vector<FakeRow> names = makeRows(200, 1, [](int r, int) -> FakeValue {
    return r == 7 ? FakeValue(std::nullopt) : FakeValue("table" + std::to_string(r));
  });
  std::vector<std::vector<std::string>> walks;
  for (Layout layout : {Layout::Packed, Layout::Records}) {
    FakeScript script{readPacket()};
    for (const FakeRow &row : names) script.push_back(sendPacket(rowPayload(row)));
    script.push_back(endOfData());
    serve({loginScript() + script});
    int sock = openIn(layout);
    ASSERT_GE(sock, 0);
    ::testing::internal::CaptureStdout();
    ResultHandle *res = msqlListTables(sock);
    ASSERT_NE(res, nullptr) << nameOf(layout);
    walks.push_back(walk(res));
    msqlReleaseResult(res);
    ::testing::internal::GetCapturedStdout();
    msqlCloseServer(sock);
  }
  EXPECT_EQ(walks[0], walks[1]);
}

// Every allocation in turn fails; the query then fails cleanly and drops
// the connection without reading on (or its result stays pending and the
// connection stays in step), and nothing leaks.
TEST_F(MsqlLayoutTest, RunningOutOfMemoryAtEveryAllocationInBothLayouts) {
  std::vector<FakeRow> rows = makeRows(1500, 3, [](int r, int c) -> FakeValue {
    if (c == 2 && r % 5 == 0) return std::nullopt;
    return std::string(static_cast<size_t>(r % 120), 'v');
  });
  FakeScript reply = resultSetReply(makeColumns(3), rows);
  std::vector<std::string> complete = walkQuery(Layout::Packed, reply);
  for (Layout layout : {Layout::Packed, Layout::Records}) {
    bool failureFired = true;
    for (int failAt = 1; failureFired; ++failAt) {
      serve({loginScript() + queryScript(reply) + queryScript({sendPacket("1\n")})});
      int sock = openIn(layout);
      ASSERT_GE(sock, 0);
      ::testing::internal::CaptureStdout();
      failAllocationForTest(failAt);
      int got = msqlSendQuery(sock, "select");
      ResultHandle *res = got >= 0 ? msqlTakeResult() : nullptr;
      failureFired = clientState().allocationsUntilFailure == kNeverFail;
      failAllocationForTest(kNeverFail);
      std::string label = std::string(nameOf(layout)) + " allocation " + std::to_string(failAt);
      if (got < 0) {
        EXPECT_EQ(errorText(), kOutOfMemoryText) << label;
        EXPECT_EQ(msqlTakeResult(), nullptr) << label;
        EXPECT_EQ(msqlSendQuery(sock, "next"), -1) << label;
        EXPECT_EQ(errorText(), MSQL_SERVER_GONE_TEXT) << label;
      } else {
        if (res == nullptr) res = msqlTakeResult();  // the result stayed pending
        EXPECT_NE(res, nullptr) << label;
        if (res != nullptr) {
          EXPECT_EQ(walk(res), complete) << label;
        }
        EXPECT_EQ(msqlSendQuery(sock, "next"), 1) << label;
      }
      msqlReleaseResult(res);
      ::testing::internal::GetCapturedStdout();
      msqlCloseServer(sock);
      EXPECT_TRUE(server().waitDone()) << label;
      ASSERT_LT(failAt, 10000) << label;
    }
  }
}

}  // namespace
}  // namespace msql
