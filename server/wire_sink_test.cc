// Rows go out as packets of exactly the bytes the value encoding gives, up
// to the largest payload; a larger row is answered with an error instead.
#include "wire_sink.h"

#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "msql_wire.h"
#include "row_reader.h"

namespace msqlsrv {
namespace {

namespace wire = msql::wire;

class WireSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_close(db_);
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }

  // What the sink sends for the single row of `sql`, and whether it went on.
  std::string sendRow(const std::string &sql, bool *wentOn) {
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    RowReader reader;
    reader.start(sqlite3_column_count(stmt));
    PacketWriter writer(fds_[0]);
    WireSink sink(writer);
    *wentOn = sink.row(ResultRow(reader, stmt));
    sqlite3_finalize(stmt);
    EXPECT_TRUE(writer.flush());
    std::string received;
    char chunk[4096];
    ssize_t n;
    while ((n = ::recv(fds_[1], chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
      received.append(chunk, static_cast<std::size_t>(n));
    return received;
  }

  static std::string packet(const std::string &payload) {
    std::string out;
    wire::appendPacket(out, payload);
    return out;
  }

  int fds_[2] = {-1, -1};
  sqlite3 *db_ = nullptr;
};

TEST_F(WireSinkTest, RowsUpToTheLargestPayloadGoOutWhole) {
  // "32762:" and the text: exactly the largest payload.
  const std::size_t longest = wire::kMaxPayload - 6;
  bool wentOn = false;
  EXPECT_EQ(sendRow("SELECT printf('%." + std::to_string(longest) + "c', 'x')", &wentOn),
            packet(std::to_string(longest) + ":" + std::string(longest, 'x')));
  EXPECT_TRUE(wentOn);
  EXPECT_EQ(sendRow("SELECT 1, NULL, 'a:b', 0.5", &wentOn), packet("1:1-2:3:a:b3:0.5"));
  EXPECT_TRUE(wentOn);
}

TEST_F(WireSinkTest, ALargerRowIsAnsweredWithAnError) {
  const std::string tooLarge =
      "Row too large to send (limit " + std::to_string(wire::kMaxPayload) + " bytes)";
  // One byte over the limit, in one value or in the next; far over it.
  const std::string longest = std::to_string(wire::kMaxPayload - 6);
  const std::string over = std::to_string(wire::kMaxPayload - 5);
  for (const std::string &sql :
       {"SELECT printf('%." + over + "c', 'x')", "SELECT printf('%." + longest + "c', 'x'), NULL",
        std::string("SELECT 1, zeroblob(1000000)")}) {
    SCOPED_TRACE(sql);
    bool wentOn = true;
    EXPECT_EQ(sendRow(sql, &wentOn), packet("-1:" + tooLarge + "\n"));
    EXPECT_FALSE(wentOn);
  }
}

}  // namespace
}  // namespace msqlsrv
