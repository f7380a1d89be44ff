// The client's time limits and its check for replies out of turn, against a
// scripted server that stalls or says too much. The limits are short so that
// the tests do not wait long; nothing here measures time.
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <future>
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

// One row packet of one value, as a server that never stops sends it.
std::string endlessRow() { return packetHeader(3) + "1:x"; }

// A limit that a test hits only when the fault it guards against is back:
// the call then fails with another text instead of running on for ever. A
// client that is not held up stores millions of these rows a second, so the
// deadline is short and the backstop far beyond what it lets in.
constexpr uint64_t kBackstopResultLimit = 256ull << 20;
constexpr int kStreamLimitMs = 50;

// A server that keeps sending rows keeps data waiting on the socket: the
// deadline must hold all the same. The server sees the client go while it
// is still sending.
TEST_F(MsqlTimeLimitTest, EndlessRowsStopAtTheDeadline) {
  for (bool catalog : {false, true}) {
    serve({loginScript() + queryScript({sendPacket("1:1\n"), streamRaw(endlessRow())})});
    int sock = open();
    ASSERT_GE(sock, 0) << errorText();
    msqlSetResultLimit(kBackstopResultLimit);
    msqlSetTimeLimits(-1, kStreamLimitMs);
    if (catalog) {
      EXPECT_EQ(msqlListTables(sock), nullptr);
    } else {
      EXPECT_EQ(msqlSendQuery(sock, "select a from t"), -1);
    }
    EXPECT_EQ(errorText(), MSQL_TIMED_OUT_TEXT) << catalog;
    EXPECT_EQ(msqlTakeResult(), nullptr);
    msqlCloseServer(sock);
    EXPECT_EQ(server().streamsCutShort(), 1) << catalog;
  }
}

// The greeting and the login answer each come within the limit, but not
// both: the opening has one deadline.
TEST_F(MsqlTimeLimitTest, OneDeadlineForTheWholeOpening) {
  const int slow = kShortLimitMs * 2 / 3;
  serve({FakeScript{pauseFor(slow), sendPacket("0:22:2.0.1\n"), readPacket(), pauseFor(slow),
                    endOfData()}});
  msqlSetTimeLimits(kShortLimitMs, 0);
  EXPECT_EQ(open(), -1);
  EXPECT_EQ(errorText(), MSQL_TIMED_OUT_TEXT);
  EXPECT_TRUE(server().waitDone());
}

// A name server that never answers holds the lookup far longer than the
// login limit; the opening still ends at its deadline, and again while the
// first lookup goes on in the resolver. Runs under silent_resolver.sh.
TEST_F(MsqlTimeLimitTest, HostLookupKeepsToTheLoginLimit) {
  if (std::getenv("KELPO_SILENT_RESOLVER") == nullptr)
    GTEST_SKIP() << "needs the silent name server of silent_resolver.sh";
  msqlSetTimeLimits(kShortLimitMs, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(open("unanswered.kelpo.test:1114"), -1);
    EXPECT_EQ(errorText(), MSQL_TIMED_OUT_TEXT);
  }
}

// The closing request to a server that has stopped reading: the socket's
// buffers are full, and the close must still return.
TEST_F(MsqlTimeLimitTest, ClosingRequestDoesNotWaitForAServerThatNeverReads) {
  serve({loginScript() + FakeScript{stall()}});
  int sock = open();
  ASSERT_GE(sock, 0) << errorText();
  std::string junk(64 * 1024, 'j');
  while (::send(sock, junk.data(), junk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
  msqlSetTimeLimits(kShortLimitMs, 0);  // no reply limit: the close keeps to its own
  auto closed = std::async(std::launch::async, [sock] { msqlCloseServer(sock); });
  bool returned = closed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!returned) ::shutdown(sock, SHUT_RDWR);  // free the blocked call to end the test
  closed.wait();
  EXPECT_TRUE(returned);
}

// A result that outgrows its memory, by the limit or by a failed
// allocation: the call fails at once and drops the connection instead of
// reading an endless reply to its end (a backstop time limit turns the
// fault into a wrong answer instead of a hang).
TEST_F(MsqlTimeLimitTest, ResultThatCannotBeStoredDropsTheConnectionAtOnce) {
  struct Case {
    const char *name;
    uint64_t limit;
    int failingAllocation;
    std::string error;
  } cases[] = {
      {"over the limit", 1ull << 20, kNeverFail,
       std::string(MSQL_RESULT_TOO_LARGE_TEXT) + " (1 MB)"},
      {"allocation fails", 0, 40, MSQL_OUT_OF_MEMORY_TEXT},
  };
  for (const Case &c : cases) {
    for (bool catalog : {false, true}) {
      serve({loginScript() + queryScript({sendPacket("1:1\n"), streamRaw(endlessRow())})});
      int sock = open();
      ASSERT_GE(sock, 0) << errorText();
      msqlSetResultLimit(c.limit);
      msqlSetTimeLimits(-1, 20 * 1000);
      failAllocationForTest(c.failingAllocation);
      if (catalog) {
        EXPECT_EQ(msqlListTables(sock), nullptr);
      } else {
        EXPECT_EQ(msqlSendQuery(sock, "select a from t"), -1);
      }
      failAllocationForTest(kNeverFail);
      EXPECT_EQ(errorText(), c.error) << c.name << catalog;
      EXPECT_EQ(msqlSendQuery(sock, "again"), -1) << c.name;
      EXPECT_EQ(errorText(), MSQL_SERVER_GONE_TEXT) << c.name;
      msqlCloseServer(sock);
      EXPECT_EQ(server().streamsCutShort(), 1) << c.name;
    }
  }
}

// The limit counts one result at a time: results below it pass however
// many there are.
TEST_F(MsqlTimeLimitTest, ResultsBelowTheLimitPass) {
  std::vector<FakeColumn> one = {{"t", "a", 1, 4}};
  std::vector<FakeRow> rows(2000, FakeRow{std::string(200, 'r')});
  serve({loginScript() + queryScript(resultSetReply(one, rows)) +
         queryScript(resultSetReply(one, rows))});
  int sock = open();
  ASSERT_GE(sock, 0) << errorText();
  msqlSetResultLimit(1ull << 20);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(msqlSendQuery(sock, "select a from t"), 2000) << errorText();
    msqlReleaseResult(msqlTakeResult());
  }
  msqlCloseServer(sock);
}

}  // namespace
}  // namespace msql
