// The client's time limits and its check for replies out of turn, against a
// scripted server that stalls or says too much. The limits are short so that
// the tests do not wait long; nothing here measures time.
#include <string>
#include <vector>

#include "msql_test_support.h"

namespace msql {
namespace {

using MsqlTimeLimitTest = MsqlTest;

// A limit short enough to keep the tests quick, long enough for loopback.
constexpr int kShortLimitMs = 300;

// The server accepts, then stops at some point of the opening.
TEST_F(MsqlTimeLimitTest, StalledOpeningsTimeOut) {
  struct Case {
    const char *name;
    FakeScript script;
  } cases[] = {
      {"no greeting", {}},
      {"half a greeting", {sendRaw(packetHeader(11) + "0:22")}},
      {"login never answered", {sendPacket("0:22:2.0.1\n"), readPacket()}},
  };
  for (const Case &c : cases) {
    serve({c.script});
    msqlSetTimeLimits(kShortLimitMs, 0);
    EXPECT_EQ(open(), -1) << c.name;
    EXPECT_EQ(errorText(), MSQL_TIMED_OUT_TEXT) << c.name;
    EXPECT_TRUE(server().waitDone()) << c.name;  // the client hung up
  }
}

// Without a limit from the caller the library's own connect limit holds
// (shortened here: it is 30 s).
TEST_F(MsqlTimeLimitTest, OpeningKeepsToTheDefaultLimit) {
  setDefaultConnectLimitForTest(kShortLimitMs);
  serve({FakeScript{}});
  msqlSetTimeLimits(-1, 0);
  EXPECT_EQ(open(), -1);
  EXPECT_EQ(errorText(), MSQL_TIMED_OUT_TEXT);
  serve({loginScript()});  // a server that answers still gets in
  int sock = open();
  EXPECT_GE(sock, 0) << errorText();
  msqlCloseServer(sock);
}

// A reply that stops coming: the call fails with the time-out, and the
// connection is lost, since the late reply would answer the next request.
TEST_F(MsqlTimeLimitTest, StalledRepliesTimeOutAndLoseTheConnection) {
  std::vector<FakeColumn> one = {{"t", "a", 1, 4}};
  struct Case {
    const char *name;
    FakeScript reply;
  } cases[] = {
      {"no status line", {}},
      {"rows never end", {sendPacket("1:1\n"), sendPacket("1:x")}},
      {"half a row", {sendPacket("1:1\n"), sendRaw(packetHeader(10) + "1:")}},
  };
  for (const Case &c : cases) {
    serve({loginScript() + queryScript(c.reply)});
    int sock = open();
    ASSERT_GE(sock, 0) << errorText();
    msqlSetTimeLimits(-1, kShortLimitMs);
    EXPECT_EQ(msqlSendQuery(sock, "select a from t"), -1) << c.name;
    EXPECT_EQ(errorText(), MSQL_TIMED_OUT_TEXT) << c.name;
    EXPECT_EQ(msqlTakeResult(), nullptr) << c.name;
    EXPECT_EQ(msqlSendQuery(sock, "again"), -1) << c.name;
    EXPECT_EQ(errorText(), MSQL_SERVER_GONE_TEXT) << c.name;
    msqlCloseServer(sock);
    EXPECT_TRUE(server().waitDone()) << c.name;
    EXPECT_EQ(server().received(), (std::vector<std::string>{"x_tester\n", "3:select a from t\n"}))
        << c.name;
  }
}

TEST_F(MsqlTimeLimitTest, CatalogRequestsKeepToTheReplyLimit) {
  serve({loginScript() + queryScript({})});
  int sock = open();
  ASSERT_GE(sock, 0) << errorText();
  msqlSetTimeLimits(-1, kShortLimitMs);
  EXPECT_EQ(msqlListTables(sock), nullptr);
  EXPECT_EQ(errorText(), MSQL_TIMED_OUT_TEXT);
  msqlCloseServer(sock);
}

// A server that answers one request twice: the extra reply is waiting when
// the next request is due. It must not be taken for that request's answer.
TEST_F(MsqlTimeLimitTest, RepliesOutOfTurnLoseTheConnection) {
  std::vector<FakeColumn> one = {{"t", "a", 1, 4}};
  FakeScript stale = resultSetReply(one, {{std::string("stale")}});
  std::string staleBytes;
  for (const FakeAction &action : stale)
    staleBytes += packetHeader(action.bytes.size()) + action.bytes;
  struct Case {
    const char *name;
    FakeScript reply;  // the answer to the first query, with something after it
  } cases[] = {
      {"status twice", {sendRaw(packetHeader(2) + "1\n" + packetHeader(2) + "1\n")}},
      {"result set after a status", {sendRaw(packetHeader(2) + "1\n" + staleBytes)}},
      {"bytes after a result set", {sendRaw(staleBytes + "xy")}},
  };
  for (const Case &c : cases) {
    serve({loginScript() + queryScript(c.reply)});
    int sock = open();
    ASSERT_GE(sock, 0) << errorText();
    EXPECT_GE(msqlSendQuery(sock, "first"), 0) << c.name;
    msqlReleaseResult(msqlTakeResult());
    EXPECT_EQ(msqlSendQuery(sock, "second"), -1) << c.name;
    EXPECT_EQ(errorText(), MSQL_OUT_OF_STEP_TEXT) << c.name;
    EXPECT_EQ(msqlTakeResult(), nullptr) << c.name;
    EXPECT_EQ(msqlSendQuery(sock, "third"), -1) << c.name;  // lost for good
    EXPECT_EQ(errorText(), MSQL_SERVER_GONE_TEXT) << c.name;
    msqlCloseServer(sock);
    // The second request never went out.
    EXPECT_EQ(server().received(), (std::vector<std::string>{"x_tester\n", "3:first\n"})) << c.name;
  }
}

}  // namespace
}  // namespace msql
