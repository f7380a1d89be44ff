// What the 1.x client does differently from the 2.x client, against a
// scripted server that greets with protocol level 6.
#include <stdlib.h>

#include <cstring>
#include <string>

#include "msql_test_support.h"

namespace msql {
namespace {

using Msql1ClientTest = MsqlTest;

// Restores USER and drops the variables a test sets, whatever it does.
class Environment {
 public:
  Environment() {
    const char *user = std::getenv("USER");
    if (user != nullptr) savedUser_ = user;
  }
  ~Environment() {
    if (savedUser_)
      ::setenv("USER", savedUser_->c_str(), 1);
    else
      ::unsetenv("USER");
    ::unsetenv("VOZEVEZ_DEBUG");
    ::unsetenv("KELPO_MSQL_CONF");
  }

 private:
  std::optional<std::string> savedUser_;
};

TEST_F(Msql1ClientTest, LevelSixGreetingLogsInWithoutReadingAnyConfiguration) {
  Environment environment;
  ::unsetenv("USER");
  ::setenv("VOZEVEZ_DEBUG", "msql_api", 1);
  // A 2.x client would say it cannot open this.
  ::setenv("KELPO_MSQL_CONF", "/nonexistent/msql.conf", 1);
  serve({loginScript(kTestGreeting)});
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int sock = open(nullptr, nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_GE(sock, 0) << errorText();
  EXPECT_EQ(msqlProtocolLevel(), 6);
  EXPECT_STREQ(msqlServerVersionText(), "1.0.16");
  EXPECT_EQ(err, "");
  EXPECT_NE(out.find("[kelpodr1] mSQL protocol version - API=6, server=6\n"), std::string::npos)
      << out;
  msqlCloseServer(sock);
  // Without a user name or USER the login names the product.
  EXPECT_EQ(server().received(), (std::vector<std::string>{"mSQL\n", "1:\n"}));
}

// The 1.x client shares the reading of replies: rows that never end stop
// at the deadline, or at the result limit, without reading on.
TEST_F(Msql1ClientTest, EndlessRowsStopAtTheDeadlineOrTheResultLimit) {
  const std::string row = packetHeader(3) + "1:x";
  struct Case {
    const char *name;
    uint64_t limit;
    int replyLimitMs;
    std::string error;
  } cases[] = {
      // An unhindered client stores millions of these rows a second: a
      // short deadline, and a limit far beyond what it lets in.
      {"deadline", 256ull << 20, 50, MSQL_TIMED_OUT_TEXT},
      {"result limit", 1ull << 20, 20 * 1000, std::string(MSQL_RESULT_TOO_LARGE_TEXT) + " (1 MB)"},
  };
  for (const Case &c : cases) {
    serve({loginScript(kTestGreeting) +
           queryScript({sendPacket("1:1\n"), kelpo::testing::streamRaw(row)})});
    int sock = open();
    ASSERT_GE(sock, 0) << errorText();
    msqlSetResultLimit(c.limit);
    msqlSetTimeLimits(-1, c.replyLimitMs);
    EXPECT_EQ(msqlSendQuery(sock, "select a from t"), -1) << c.name;
    EXPECT_EQ(errorText(), c.error) << c.name;
    msqlCloseServer(sock);
    EXPECT_EQ(server().streamsCutShort(), 1) << c.name;
  }
}

TEST_F(Msql1ClientTest, GreetingOfA2xServerIsRefused) {
  serve({{sendPacket("0:22:2.0.1\n")}});
  EXPECT_EQ(open(), -1);
  EXPECT_EQ(errorText(), "Protocol mismatch. Server Version = 22 Client Version = 6");
  EXPECT_TRUE(server().waitDone());
}

TEST_F(Msql1ClientTest, SendQueryAnswersZeroAndLeavesTheCountToTheResult) {
  std::vector<FakeColumn> columns = {{"t", "n", 1, 4}};
  std::vector<FakeRow> rows;
  for (int i = 1; i <= 5; ++i) rows.push_back({std::to_string(i)});
  serve({loginScript(kTestGreeting) + queryScript({sendPacket("1:\n")}) +
         queryScript({sendPacket("3\n")}) + queryScript(resultSetReply(columns, rows)) +
         queryScript({sendPacket("-1:No such table\n")})});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlSendQuery(sock, "insert"), 0);
  EXPECT_EQ(msqlTakeResult(), nullptr);
  EXPECT_EQ(msqlSendQuery(sock, "update"), 0);
  EXPECT_EQ(msqlSendQuery(sock, "select"), 0);
  ResultHandle *res = msqlTakeResult();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->numRows, 5);
  msqlReleaseResult(res);
  EXPECT_EQ(msqlSendQuery(sock, "select from nowhere"), -1);
  EXPECT_EQ(errorText(), "No such table");
  msqlCloseServer(sock);
}

TEST_F(Msql1ClientTest, CatalogListsDescribeTheirColumnWithLength19) {
  FakeScript names = {sendPacket(rowPayload({"one"})), endOfData()};
  serve({loginScript(kTestGreeting) + queryScript(names) + queryScript(names)});
  int sock = open();
  ASSERT_GE(sock, 0);
  for (ResultHandle *res : {msqlListDBs(sock), msqlListTables(sock)}) {
    ASSERT_NE(res, nullptr) << errorText();
    EXPECT_EQ(res->fields->length, 19);
    msqlReleaseResult(res);
  }
  msqlCloseServer(sock);
}

TEST_F(Msql1ClientTest, CopiedErrorTextLeavesNothingOfAnOlderTextBehind) {
  serve({loginScript(kTestGreeting) + queryScript({sendPacket("-1:Bad\n")})});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlSendQuery(sock, "x"), -1);
  char buffer[MSQL_ERROR_TEXT_SIZE];
  std::memset(buffer, 'O', sizeof buffer);  // an older, longer text
  EXPECT_EQ(msqlCopyError(buffer), buffer);
  EXPECT_STREQ(buffer, "Bad");
  for (size_t i = std::strlen("Bad"); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '\0') << i;
  msqlCloseServer(sock);
}

}  // namespace
}  // namespace msql
