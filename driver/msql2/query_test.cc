// Queries and their result sets against a scripted server.
#include <string>

#include "msql_test_support.h"

namespace msql {
namespace {

using MsqlQueryTest = MsqlTest;

using Values = std::vector<std::optional<std::string>>;

// Turns a row's value pointers into optional strings, a null pointer becoming nullopt; each value
// is read up to its NUL.
Values rowValues(char **values, int width) {
  Values out;
  for (int i = 0; i < width; ++i)
    out.push_back(values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
  return out;
}

TEST_F(MsqlQueryTest, ResultSetValuesSurviveExactly) {
  // The fifth member of a column is its not-null mark, as the flags checked below show.
  std::vector<FakeColumn> columns = {{"t", "a", 1, 4, true}, {"t", "b", 2, 10, false}};
  // Values that look like protocol text (colons, newlines, a length-colon pattern) and an empty
  // string beside a NULL must all come back unchanged.
  std::vector<FakeRow> rows = {
      {std::string("hello"), std::nullopt},
      {std::string(""), std::string("a:b")},
      {std::string("line1\nline2\n"), std::string("5:x-2:")},
  };
  serve({loginScript() + queryScript(resultSetReply(columns, rows))});
  int sock = open();
  ASSERT_GE(sock, 0);
  // Returns 3, the row count, which the 2.x profile passes back.
  EXPECT_EQ(msqlSendQuery(sock, "select a, b from t"), 3);
  ResultHandle *res = msqlTakeResult();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->numRows, 3);
  EXPECT_EQ(res->numFields, 2);
  for (const FakeRow &expected : rows) {
    char **values = msqlNextRow(res);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(rowValues(values, 2), expected);
  }
  EXPECT_EQ(msqlNextRow(res), nullptr);
  FieldListEntry *a = msqlNextField(res);
  FieldListEntry *b = msqlNextField(res);
  ASSERT_TRUE(a && b);
  EXPECT_STREQ(a->table, "t");
  EXPECT_STREQ(a->name, "a");
  EXPECT_EQ(a->type, 1);
  EXPECT_EQ(a->length, 4);
  EXPECT_EQ(a->flags, FIELD_NOT_NULL);
  EXPECT_STREQ(b->name, "b");
  EXPECT_EQ(b->flags, 0);
  EXPECT_EQ(msqlNextField(res), nullptr);
  msqlReleaseResult(res);
  // Taking forgets the pending result, so a second take finds nothing.
  EXPECT_EQ(msqlTakeResult(), nullptr);  // taken once only
  msqlCloseServer(sock);
  // The packet after the login text is the query, sent as code 3 with its text verbatim.
  EXPECT_EQ(server().received()[1], "3:select a, b from t\n");
}

// As the cases show, Y or Yes in the fifth value sets FIELD_NOT_NULL and Y in the sixth sets 2, so
// both together give 3. A lower-case y or an empty text sets nothing.
TEST_F(MsqlQueryTest, DescriptionFlagsLookAtAnUpperCaseYOnly) {
  struct Case {
    const char *notNull;
    const char *second;
    int flags;
  } cases[] = {{"Y", "N", FIELD_NOT_NULL}, {"y", "N", 0}, {"Yes", "Y", 3}, {"", "Y", 2}};
  // Status 1:1 announces one column, yet four description rows follow an empty row sequence: the
  // field count comes from the descriptions read, not from the status line.
  FakeScript reply{sendPacket("1:1\n"), endOfData()};
  for (const Case &c : cases)
    reply.push_back(
        sendPacket(rowPayload({std::string("t"), std::string("c"), std::string("3"),
                               std::string("4"), std::string(c.notNull), std::string(c.second)})));
  reply.push_back(endOfData());
  serve({loginScript() + queryScript(reply)});
  int sock = open();
  ASSERT_GE(sock, 0);
  // No rows, so success returns 0.
  EXPECT_EQ(msqlSendQuery(sock, "q"), 0);
  ResultHandle *res = msqlTakeResult();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->numFields, 4);
  for (const Case &c : cases)
    EXPECT_EQ(msqlNextField(res)->flags, c.flags) << c.notNull << c.second;
  msqlReleaseResult(res);
  msqlCloseServer(sock);
}

TEST_F(MsqlQueryTest, StatementsWithoutResultSetReturnTheLeadingNumber) {
  // Without columns, the status line's leading number is returned, whether the line is 1, 7:0 or
  // 4:, and no result becomes pending.
  serve({loginScript() + queryScript({sendPacket("1\n")}) + queryScript({sendPacket("7:0\n")}) +
         queryScript({sendPacket("4:\n")})});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlSendQuery(sock, "insert"), 1);
  EXPECT_EQ(msqlTakeResult(), nullptr);
  EXPECT_EQ(msqlSendQuery(sock, "update"), 7);
  EXPECT_EQ(msqlSendQuery(sock, "delete"), 4);
  EXPECT_EQ(msqlTakeResult(), nullptr);
  msqlCloseServer(sock);
}

TEST_F(MsqlQueryTest, EmptyResultSetStillCarriesItsColumns) {
  std::vector<FakeColumn> columns = {{"t", "a", 1, 4}, {"t", "b", 2, 10}};
  // No rows, but the two description rows still give numFields 2; the return is the row count, 0.
  serve({loginScript() + queryScript(resultSetReply(columns, {}))});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlSendQuery(sock, "select"), 0);
  ResultHandle *res = msqlTakeResult();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->numRows, 0);
  EXPECT_EQ(res->numFields, 2);
  EXPECT_EQ(msqlNextRow(res), nullptr);
  msqlReleaseResult(res);
  msqlCloseServer(sock);
}

TEST_F(MsqlQueryTest, SecondResultSetReplacesAnUntakenFirst) {
  std::vector<FakeColumn> one = {{"t", "a", 1, 4}};
  serve({loginScript() + queryScript(resultSetReply(one, {{std::string("first")}})) +
         queryScript(resultSetReply(one, {{std::string("second")}, {std::string("third")}})) +
         queryScript({sendPacket("1\n")}) + queryScript({sendPacket("-1:bad\n")})});
  int sock = open();
  ASSERT_GE(sock, 0);
  // Nothing is taken between queries: q2's result set clears q1's untaken one.
  EXPECT_EQ(msqlSendQuery(sock, "q1"), 1);
  EXPECT_EQ(msqlSendQuery(sock, "q2"), 2);
  // Neither a statement without rows nor a failure disturbs what is pending.
  EXPECT_EQ(msqlSendQuery(sock, "q3"), 1);
  EXPECT_EQ(msqlSendQuery(sock, "q4"), -1);
  ResultHandle *res = msqlTakeResult();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->numRows, 2);
  EXPECT_STREQ(msqlNextRow(res)[0], "second");
  msqlReleaseResult(res);
  msqlCloseServer(sock);
}

// Replies that fail part-way: nothing of the query stays pending, and where
// the server finished its reply the connection stays usable.
TEST_F(MsqlQueryTest, FailedRepliesLeaveNothingPending) {
  FakeAction desc = sendPacket(rowPayload(describeColumn({"t", "a", 1, 4})));
  // In too few values, the bad row marks the query failed, and the rows are read to their end
  // marker without storing. The descriptions after it are then dropped up to the next end marker,
  // so both sequences are consumed. An error reply ends its sequence by itself. A closed
  // connection or an empty packet ends the connection, so no further query is tried.
  struct Case {
    const char *name;
    FakeScript reply;
    std::string error;
    bool usable;
  } cases[] = {
      {"error status", {sendPacket("-1:Unknown table\n")}, "Unknown table", true},
      {"error among rows",
       {sendPacket("1:1\n"), sendPacket("1:x"), sendPacket("-1:Disk full\n")},
       "Disk full",
       true},
      {"error among descriptions",
       {sendPacket("1:1\n"), sendPacket("1:x"), endOfData(), sendPacket("-1\n")},
       "Unknown MSQL error",
       true},
      {"too few values",
       {sendPacket("1:2\n"), sendPacket("1:x"), sendPacket("1:y1:z"), endOfData(), desc, desc,
        endOfData()},
       "Bad row received from server (too few values)",
       true},
      {"value past the packet",
       {sendPacket("1:1\n"), sendPacket("9:x"), endOfData(), desc, endOfData()},
       "Bad row received from server (value runs past the packet)",
       true},
      {"missing colon",
       {sendPacket("1:1\n"), sendPacket("3abc"), endOfData(), desc, endOfData()},
       "Bad row received from server (value without colon)",
       true},
      {"bad description",
       {sendPacket("1:1\n"), endOfData(), sendPacket("1:t"), endOfData()},
       "Bad row received from server (too few values)",
       true},
      {"lost among rows",
       {sendPacket("1:1\n"), sendPacket("1:x"), closeConnection()},
       "MSQL server has gone away",
       false},
      {"empty packet among descriptions",
       {sendPacket("1:1\n"), endOfData(), sendPacket("")},
       "MSQL server has gone away",
       false},
  };
  std::vector<FakeColumn> one = {{"t", "a", 1, 4}};
  // Each case first leaves an old result pending, then fails the new query. Where usable, a
  // further query with reply 1 must still succeed, which shows the connection is in step.
  for (const Case &c : cases) {
    FakeScript script = loginScript() + queryScript(resultSetReply(one, {{std::string("old")}})) +
                        queryScript(c.reply);
    if (c.usable) script = script + queryScript({sendPacket("1\n")});
    serve({script});
    int sock = open();
    ASSERT_GE(sock, 0);
    EXPECT_EQ(msqlSendQuery(sock, "old"), 1);
    EXPECT_EQ(msqlSendQuery(sock, "new"), -1) << c.name;
    EXPECT_EQ(errorText(), c.error) << c.name;
    // Only the error status case fails before a result set is announced, so the old result
    // survives. Every other case cleared it when its status line named columns.
    if (std::string(c.name) != "error status") {
      EXPECT_EQ(msqlTakeResult(), nullptr) << c.name;
    } else {
      ResultHandle *old = msqlTakeResult();  // failed before its result began
      EXPECT_NE(old, nullptr);
      msqlReleaseResult(old);
    }
    if (c.usable) {
      EXPECT_EQ(msqlSendQuery(sock, "next"), 1) << c.name;
      msqlCloseServer(sock);
    }
    EXPECT_TRUE(server().waitDone()) << c.name;
  }
}

TEST_F(MsqlQueryTest, RunningOutOfMemoryFailsTheQueryCleanly) {
  std::vector<FakeColumn> two = {{"t", "a", 1, 4}, {"t", "b", 1, 4}};
  std::vector<FakeRow> rows = {{std::string("1"), std::string("2")},
                               {std::string("3"), std::nullopt}};
  // Every allocation in turn: rows, value arrays, values, descriptions, then
  // the handle and field entries made when the result is taken.
  for (int failAt = 1; failAt <= 20; ++failAt) {
    // A fresh server is set up each round, since a failed store ends the connection.
    serve({loginScript() + queryScript(resultSetReply(two, rows)) +
           queryScript({sendPacket("1\n")})});
    int sock = open();
    ASSERT_GE(sock, 0);
    // Fails the failAt-th allocation from this point on. Passing 0 below turns failing off only
    // after the take, so allocations made while taking are covered too.
    failAllocationForTest(failAt);
    int got = msqlSendQuery(sock, "select");
    ResultHandle *res = got >= 0 ? msqlTakeResult() : nullptr;
    failAllocationForTest(0);
    if (got < 0) {
      // A store failure drops the connection instead of reading on, since the reply need not end.
      // So nothing is pending, and the next query finds the server gone.
      EXPECT_EQ(errorText(), "Out of memory while storing the result") << failAt;
      EXPECT_EQ(msqlTakeResult(), nullptr) << failAt;
      // The rest of the reply was never read: the connection went with it.
      EXPECT_EQ(msqlSendQuery(sock, "next"), -1) << failAt;
      EXPECT_EQ(errorText(), MSQL_SERVER_GONE_TEXT) << failAt;
    } else {
      if (res == nullptr) {
        // A failed take leaves the result pending, so taking again with allocations working
        // succeeds.
        res = msqlTakeResult();  // the result stayed pending
        ASSERT_NE(res, nullptr) << failAt;
      }
      EXPECT_EQ(res->numRows, 2) << failAt;
      EXPECT_EQ(msqlSendQuery(sock, "next"), 1) << failAt;
    }
    msqlReleaseResult(res);
    msqlCloseServer(sock);
    EXPECT_TRUE(server().waitDone());
  }
}

TEST_F(MsqlQueryTest, OversizeQueryIsRefusedBeforeSending) {
  serve({loginScript() + queryScript({sendPacket("1\n")})});
  int sock = open();
  ASSERT_GE(sock, 0);
  // With "3:" and the newline this is three bytes over MSQL_MAX_PAYLOAD, so formatRequest refuses
  // it and nothing is sent; the one scripted reply then answers "ok".
  std::string text(MSQL_MAX_PAYLOAD, 's');
  EXPECT_EQ(msqlSendQuery(sock, text.c_str()), -1);
  EXPECT_EQ(errorText(), "Request too large (more than 32768 bytes)");
  EXPECT_EQ(msqlSendQuery(sock, "ok"), 1);
  msqlCloseServer(sock);
}

TEST_F(MsqlQueryTest, TracesQueryAndMemory) {
  ::setenv("VOZEVEZ_DEBUG", "msql_query:msql_malloc", 1);
  std::vector<FakeColumn> one = {{"t", "a", 1, 4}};
  serve({loginScript() + queryScript(resultSetReply(one, {{std::string("v")}}))});
  ::testing::internal::CaptureStdout();
  // Output is captured from before connecting, so every trace of open, query, take and release
  // lands in out.
  int sock = open();
  ASSERT_GE(sock, 0);
  msqlSendQuery(sock, "select a");
  ResultHandle *res = msqlTakeResult();
  msqlReleaseResult(res);
  msqlCloseServer(sock);
  std::string out = ::testing::internal::GetCapturedStdout();
  ::unsetenv("VOZEVEZ_DEBUG");
  // The debug list names query and malloc, and both are echoed in that order.
  EXPECT_NE(out.find("Debug level : query\nDebug level : malloc\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[kelpodr1] Query = \"select a\"\n"), std::string::npos) << out;
  char line[128];
  // The handle's trace shows its address in upper-case hex and its size, so the expected line is
  // built from res itself.
  std::snprintf(line, sizeof line, "[kelpodr1] Result Handle - malloc @ %lX of %d\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(res)),
                static_cast<int>(sizeof(ResultHandle)));
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "[kelpodr1] Result Handle - Free @ %lX\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(res)));
  EXPECT_NE(out.find(line), std::string::npos) << out;
  // Rows and field entries are matched by label only, since their addresses are not known here.
  EXPECT_NE(out.find("Query data row - malloc @ "), std::string::npos);
  EXPECT_NE(out.find("Query data row - free @ "), std::string::npos);
  EXPECT_NE(out.find("Field List Entry - malloc @ "), std::string::npos);
  EXPECT_NE(out.find("Field List Entry- free @ "), std::string::npos);
  // The api level is not in the list, so the database selection trace must not appear.
  EXPECT_EQ(out.find("Select Database"), std::string::npos);  // api is off
}

}  // namespace
}  // namespace msql
