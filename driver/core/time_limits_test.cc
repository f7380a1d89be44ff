// The driver against a server that stalls or answers out of turn: the
// login and query limits end the wait with S1T00, a lost or out-of-step
// connection gives 08S01. The limits are 1 s so the tests stay short;
// nothing here measures time.
#include <memory>
#include <string>
#include <vector>

#include "statement_test_support.h"
#include "time_limits.h"

namespace {

using kelpo::core_testing::column;
using kelpo::core_testing::CoreTest;
using kelpo::core_testing::readError;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
namespace testing = kelpo::testing;

constexpr SQLULEN kOneSecond = 1;

// A server that accepts the connection and then says nothing at all.
class StalledServerTest : public CoreTest {
 protected:
  void SetUp() override {
    msql::resetForTest();
    CoreTest::SetUp();
    server_ = std::make_unique<testing::FakeServer>(std::vector<testing::FakeScript>{{}});
    port_ = std::make_unique<msql::TestServerPort>(server_->port());
    ASSERT_TRUE(port_->loaded());
  }
  void TearDown() override {
    CoreTest::TearDown();
    EXPECT_TRUE(server_->waitDone());  // the driver hung up
    server_.reset();
    port_.reset();
    msql::resetForTest();
  }
  SQLRETURN connect() {
    return SQLConnect(hdbc_, sqlText("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0);
  }

 private:
  std::unique_ptr<testing::FakeServer> server_;
  std::unique_ptr<msql::TestServerPort> port_;
};

TEST_F(StalledServerTest, LoginTimeoutEndsTheConnect) {
  ASSERT_EQ(SQLSetConnectOption(hdbc_, SQL_LOGIN_TIMEOUT, kOneSecond), SQL_SUCCESS);
  EXPECT_EQ(connect(), SQL_ERROR);
  auto error = dbcError();
  EXPECT_EQ(error.state, "S1T00");
  EXPECT_NE(error.message.find(MSQL_TIMED_OUT_TEXT), std::string::npos) << error.message;
  EXPECT_EQ(dbc()->connected, 0);
}

// Without SQL_LOGIN_TIMEOUT the client library's connect limit holds: 30 s,
// shortened here, so that the test proves the default is in force without
// waiting for it.
TEST_F(StalledServerTest, DefaultLimitEndsTheConnect) {
  msql::setDefaultConnectLimitForTest(1000);
  SQLULEN reported = 0;
  ASSERT_EQ(SQLGetConnectOption(hdbc_, SQL_LOGIN_TIMEOUT, &reported), SQL_SUCCESS);
  EXPECT_EQ(reported & 0xFFFFFFFFu, static_cast<SQLULEN>(MSQL_DEFAULT_CONNECT_LIMIT / 1000));
  EXPECT_EQ(connect(), SQL_ERROR);
  EXPECT_EQ(dbcError().state, "S1T00");
}

using QueryLimitTest = StatementTest;

// The server reads the query and never answers it.
TEST_F(QueryLimitTest, QueryTimeoutEndsTheWaitAndTheConnection) {
  connect({{}});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLSetStmtOption(stmt, SQL_QUERY_TIMEOUT, kOneSecond), SQL_SUCCESS);
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1T00");
  // A late reply would answer the next query: the connection is gone.
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "08S01");
  // Login, database, the query; no closing request on a lost connection.
  EXPECT_EQ(received().back(), "3:SELECT a FROM t\n");
}

// Set on the connection, the limit reaches its statements, catalog calls
// included.
TEST_F(QueryLimitTest, ConnectionQueryTimeoutReachesCatalogCalls) {
  connect({{}});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLSetConnectOption(hdbc_, SQL_QUERY_TIMEOUT, kOneSecond), SQL_SUCCESS);
  SQLULEN value = 0;
  ASSERT_EQ(SQLGetStmtOption(stmt, SQL_QUERY_TIMEOUT, &value), SQL_SUCCESS);
  EXPECT_EQ(value & 0xFFFFFFFFu, kOneSecond);
  EXPECT_EQ(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1T00");
}

// pyodbc's Connection.timeout arrives as SQL_ATTR_CONNECTION_TIMEOUT: it is
// kept, read back, and limits a statement that has no limit of its own.
TEST_F(QueryLimitTest, ConnectionTimeoutLimitsStatementsWithoutTheirOwn) {
  connect({{}});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLSetConnectAttr(hdbc_, SQL_ATTR_CONNECTION_TIMEOUT,
                              reinterpret_cast<SQLPOINTER>(kOneSecond), SQL_IS_UINTEGER),
            SQL_SUCCESS);
  SQLUINTEGER value = 0;
  SQLINTEGER length = 0;
  ASSERT_EQ(SQLGetConnectAttr(hdbc_, SQL_ATTR_CONNECTION_TIMEOUT, &value, SQL_IS_UINTEGER, &length),
            SQL_SUCCESS);
  EXPECT_EQ(value, kOneSecond);
  EXPECT_EQ(length, static_cast<SQLINTEGER>(sizeof value));
  // A text attribute is refused without its pointer being read.
  EXPECT_EQ(SQLSetConnectAttr(hdbc_, SQL_ATTR_CURRENT_CATALOG, nullptr, SQL_NTS), SQL_ERROR);
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1T00");
}

// The server answers the first query twice. The second query must not take
// the extra answer for its own: its connection is lost instead.
TEST_F(QueryLimitTest, ReplyOutOfTurnLosesTheConnection) {
  const std::string status = "1\n";
  std::string twice;
  for (int i = 0; i < 2; ++i) twice += testing::packetHeader(status.size()) + status;
  connect({{testing::sendRaw(twice)}});
  SQLHSTMT stmt = allocStmt();
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("DELETE FROM t"), SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  auto error = stmtError(stmt);
  EXPECT_EQ(error.state, "08S01");
  EXPECT_NE(error.message.find(MSQL_OUT_OF_STEP_TEXT), std::string::npos) << error.message;
  EXPECT_EQ(received().back(), "3:DELETE FROM t\n");  // the second never went out
}

// A connect that runs out of time names its server and port behind the
// text; it is still a time-out.
TEST(ClientFailureTest, TextsGiveTheirSqlstate) {
  using kelpo::driver::clientFailure;
  using kelpo::driver::failureState;
  struct Case {
    const char *text;
    const char *state;
  } cases[] = {
      {"MSQL server did not answer in time", "S1T00"},
      {"MSQL server did not answer in time (connecting to db:1114); port from the default",
       "S1T00"},
      {"MSQL server has gone away", "08S01"},
      {"Can't connect to MSQL server on db:1114 (Connection refused); port from the default",
       "08001"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(failureState(clientFailure(c.text), "08001"), c.state) << c.text;
}

}  // namespace
