// Catalog and administration requests against a scripted server.
#include <string>

#include "msql_test_support.h"

namespace msql {
namespace {

using MsqlCatalogTest = MsqlTest;

// Builds a reply of one row packet per value, closed by the end-of-data marker.
FakeScript oneValueRows(const std::vector<std::string> &values) {
  FakeScript script;
  for (const std::string &v : values) script.push_back(sendPacket(rowPayload({v})));
  script.push_back(endOfData());
  return script;
}

// Every list request gets the same description made by the client: table "mSQL Catalog", type 2,
// length 35, no flags. It is not read from the server. The request line is the code, then the
// arguments joined by colons.
TEST_F(MsqlCatalogTest, ListsCarryTheClientsOwnColumnDescription) {
  struct Case {
    const char *column;
    std::string request;
    std::function<ResultHandle *(int)> call;
  } cases[] = {
      {"Database", "4:\n", [](int s) { return msqlListDBs(s); }},
      {"Table", "5:\n", [](int s) { return msqlListTables(s); }},
      {"Index", "11:tab:idx\n", [](int s) { return msqlListIndex(s, "tab", "idx"); }},
  };
  std::vector<std::string> names = {"one", "two", "three"};
  for (const Case &c : cases) {
    // Each case gets a fresh scripted server and connection, so the checks below see only this
    // case's traffic.
    serve({loginScript() + queryScript(oneValueRows(names))});
    int sock = open();
    ASSERT_GE(sock, 0);
    ResultHandle *res = c.call(sock);
    ASSERT_NE(res, nullptr) << c.column;
    EXPECT_EQ(res->numRows, 3);
    EXPECT_EQ(res->numFields, 1);
    FieldListEntry *field = msqlNextField(res);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->table, "mSQL Catalog");
    EXPECT_STREQ(field->name, c.column);
    EXPECT_EQ(field->type, 2);
    EXPECT_EQ(field->length, 35);
    EXPECT_EQ(field->flags, 0);
    for (const std::string &name : names) {
      char **row = msqlNextRow(res);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(std::string(row[0]), name);
    }
    // Once the three rows have been handed out, the cursor returns null.
    EXPECT_EQ(msqlNextRow(res), nullptr);
    msqlReleaseResult(res);
    msqlCloseServer(sock);
    // Entry 0 is the login line, so entry 1 is the catalog request itself.
    EXPECT_EQ(server().received()[1], c.request);
  }
}

// The server's column descriptions become the fields, and a description marked not-null gets
// FIELD_NOT_NULL. The result has no rows at all.
TEST_F(MsqlCatalogTest, ListFieldsGivesDescriptionsAndNoRows) {
  serve({loginScript() +
         FakeScript{readPacket(), sendPacket(rowPayload(describeColumn({"tab", "id", 1, 4, true}))),
                    sendPacket(rowPayload(describeColumn({"tab", "nm", 2, 20}))), endOfData()}});
  int sock = open();
  ASSERT_GE(sock, 0);
  ResultHandle *res = msqlListFields(sock, "tab");
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->numRows, 0);
  EXPECT_EQ(res->numFields, 2);
  EXPECT_EQ(msqlNextRow(res), nullptr);
  FieldListEntry *id = msqlNextField(res);
  FieldListEntry *nm = msqlNextField(res);
  ASSERT_TRUE(id && nm);
  EXPECT_STREQ(id->table, "tab");
  EXPECT_STREQ(id->name, "id");
  EXPECT_EQ(id->type, 1);
  EXPECT_EQ(id->length, 4);
  EXPECT_EQ(id->flags, FIELD_NOT_NULL);
  EXPECT_STREQ(nm->name, "nm");
  EXPECT_EQ(nm->type, 2);
  EXPECT_EQ(nm->length, 20);
  EXPECT_EQ(nm->flags, 0);
  msqlReleaseResult(res);
  msqlCloseServer(sock);
  // The table name travels as the single argument of request code 6.
  EXPECT_EQ(server().received()[1], "6:tab\n");
}

// The three cases are a server error line, a malformed row, and a hang-up in mid-reply. In the
// first two the reply is read to its end. Those cases add one more exchange, which the
// msqlCreateDB call must get through, showing that no stale reply bytes are left.
TEST_F(MsqlCatalogTest, FailedListsReturnNullAndKeepTheConnectionWhereTheServerFinished) {
  struct Case {
    FakeScript reply;
    std::string error;
    bool usable;
  } cases[] = {
      {{sendPacket("-1:No database selected\n")}, "No database selected", true},
      {{sendPacket("3:abc"), sendPacket("9:x"), endOfData()},
       "Bad row received from server (value runs past the packet)",
       true},
      {{sendPacket("3:abc"), closeConnection()}, "MSQL server has gone away", false},
  };
  for (const Case &c : cases) {
    FakeScript script = loginScript() + queryScript(c.reply);
    // This is only added for connections that should still be usable; the lost one gets nothing
    // more.
    if (c.usable) script = script + FakeScript{readPacket(), sendPacket("1:\n")};
    serve({script});
    int sock = open();
    ASSERT_GE(sock, 0);
    EXPECT_EQ(msqlListTables(sock), nullptr);
    EXPECT_EQ(errorText(), c.error);
    if (c.usable) {
      EXPECT_EQ(msqlCreateDB(sock, "x"), 0);
      msqlCloseServer(sock);
    }
    EXPECT_TRUE(server().waitDone());
  }
}

// A "-1:" reply becomes -1 with its text as the error, and a success leaves the earlier error text
// in place. The last received line is what msqlCloseServer sends.
TEST_F(MsqlCatalogTest, AdministrationRequestsCheckTheirStatus) {
  serve({loginScript() + FakeScript{
                             readPacket(),
                             sendPacket("-1:Database exists\n"),
                             readPacket(),
                             sendPacket("1:\n"),
                             readPacket(),
                             sendPacket("1:\n"),
                             readPacket(),
                             sendPacket("-1:Access denied\n"),
                             readPacket(),
                             sendPacket("0\n"),
                         }});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlCreateDB(sock, "db1"), -1);
  EXPECT_EQ(errorText(), "Database exists");
  EXPECT_EQ(msqlDropDB(sock, "db2"), 0);
  EXPECT_EQ(errorText(), "Database exists");  // left alone on success
  EXPECT_EQ(msqlReloadAcl(sock), 0);
  EXPECT_EQ(msqlShutdown(sock), -1);
  EXPECT_EQ(errorText(), "Access denied");
  EXPECT_EQ(msqlShutdown(sock), 0);
  msqlCloseServer(sock);
  EXPECT_EQ(server().received(), (std::vector<std::string>{"x_tester\n", "7:db1\n", "8:db2\n",
                                                           "9:\n", "10:\n", "10:\n", "1:\n"}));
}

// Lines are printed exactly as received, percent signs included. A line such as "-1:odd" is
// printed, not taken as an error, because only the end-of-data marker stops the loop.
TEST_F(MsqlCatalogTest, ServerStatsPrintsLinesUnchanged) {
  serve({loginScript() +
         FakeScript{readPacket(), sendPacket("Uptime 5s\n"), sendPacket("Load 100% %s %d\n"),
                    sendPacket("-1:odd\n"), endOfData()} +
         FakeScript{readPacket(), sendPacket("x\n"), closeConnection()}});
  int sock = open();
  ASSERT_GE(sock, 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(msqlGetServerStats(sock), 0);
  // The second script sends one line and hangs up. That line is still printed, then the call fails
  // with the lost-connection text.
  EXPECT_EQ(msqlGetServerStats(sock), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Uptime 5s\nLoad 100% %s %d\n-1:odd\nx\n");
  EXPECT_EQ(errorText(), "MSQL server has gone away");
}

// Each entry point traces its name and arguments with the library's prefix. msqlReleaseResult adds
// no line of its own.
TEST_F(MsqlCatalogTest, ApiTraceNamesEachCall) {
  ::setenv("VOZEVEZ_DEBUG", "msql_api", 1);
  // The index list reply is only the end-of-data marker, so the seeks below act on an empty result
  // and are still traced.
  serve({loginScript() + FakeScript{readPacket(), sendPacket("1:\n"), readPacket(), endOfData()}});
  int sock = open();
  ASSERT_GE(sock, 0);
  ::testing::internal::CaptureStdout();
  msqlDropDB(sock, "d");
  ResultHandle *res = msqlListIndex(sock, "t", "i");
  msqlFieldSeek(res, 0);
  msqlDataSeek(res, 2);
  msqlReleaseResult(res);
  std::string out = ::testing::internal::GetCapturedStdout();
  ::unsetenv("VOZEVEZ_DEBUG");
  std::string s = std::to_string(sock);
  EXPECT_EQ(out,
            "[kelpodr1] msqlDropDB(" + s + ",d)\n[kelpodr1] msqlListIndex(" + s +
                ",t,i)\n[kelpodr1] msqlFieldSeek() pos = 0\n[kelpodr1] msqlDataSeek() pos = 2\n");
  msqlCloseServer(sock);
}

}  // namespace
}  // namespace msql
