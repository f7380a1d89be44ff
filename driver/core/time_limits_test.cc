// The driver against a server that stalls or answers out of turn: the
// login and query limits end the wait with S1T00, a lost or out-of-step
// connection gives 08S01. The limits are 1 s so the tests stay short;
// nothing here measures time.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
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

// The greeting and the answer to the database selection each come within
// the login limit, but not both: the connect as a whole keeps to it.
TEST_F(CoreTest, LoginLimitHoldsForTheWholeConnect) {
  msql::resetForTest();
  const int slow = 700;  // of the one second below
  testing::FakeServer server({{testing::pauseFor(slow), testing::sendPacket(msql::kTestGreeting),
                               testing::readPacket(), testing::endOfData(), testing::readPacket(),
                               testing::pauseFor(slow), testing::endOfData()}});
  msql::TestServerPort port(server.port());
  ASSERT_TRUE(port.loaded());
  ASSERT_EQ(SQLSetConnectOption(hdbc_, SQL_LOGIN_TIMEOUT, kOneSecond), SQL_SUCCESS);
  SQLRETURN rc = SQLConnect(hdbc_, sqlText("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0);
  EXPECT_EQ(rc, SQL_ERROR);
  if (rc == SQL_SUCCESS) SQLDisconnect(hdbc_);  // the server waits for the client to go
  EXPECT_EQ(dbcError().state, "S1T00");
  EXPECT_TRUE(server.waitDone());  // the driver hung up
  msql::resetForTest();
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

// Sets an environment variable for one test.
class ScopedVariable {
 public:
  ScopedVariable(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_.empty()) {
      ::unsetenv(name_);
    } else {
      ::setenv(name_, old_.c_str(), 1);
    }
  }

 private:
  const char *name_;
  std::string old_;
};

// The status line of a one-column result, then rows without end.
testing::FakeScript endlessResult(size_t valueBytes = 1) {
  std::string row = testing::rowPayload({std::string(valueBytes, 'x')});
  return {testing::sendPacket("1:1\n"),
          testing::streamRaw(testing::packetHeader(row.size()) + row)};
}

// Standard output goes nowhere while one lives.
class QuietStdout {
 public:
  QuietStdout() : saved_(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// Rows that keep arriving keep data waiting on the socket; the query limit
// holds all the same, and the server sees the client go while it is still
// sending. The client traces every row it stores, so the server always
// stays ahead of it: bytes are waiting whenever the client looks. A result
// limit stands behind the time limit, so that a fault here ends in S1001
// instead of taking the machine's memory; two seconds of traced rows stay
// far below it.
TEST_F(QueryLimitTest, EndlessRowsEndWithS1T00) {
  ScopedVariable limit("KELPO_MAX_RESULT_MB", "64");
  ScopedVariable trace("VOZEVEZ_DEBUG", "msql_malloc");
  QuietStdout quiet;
  connect({endlessResult()});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLSetStmtOption(stmt, SQL_QUERY_TIMEOUT, 2), SQL_SUCCESS);
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1T00");
  received();  // disconnects
  EXPECT_EQ(server().streamsCutShort(), 1);
}

// A result past the limit fails with S1001 naming the setting, wherever the
// limit came from, and drops the connection without reading on.
TEST_F(QueryLimitTest, ResultLimitFromTheEnvironmentEndsWithS1001) {
  ScopedVariable limit("KELPO_MAX_RESULT_MB", "2");
  connect({endlessResult(1000)});
  SQLHSTMT stmt = allocStmt();
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  auto error = stmtError(stmt);
  EXPECT_EQ(error.state, "S1001");
  EXPECT_NE(error.message.find("result larger than MaxResultMB (2 MB)"), std::string::npos)
      << error.message;
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "08S01");  // the connection went with it
  received();
  EXPECT_EQ(server().streamsCutShort(), 1);
}

// The connection string's MAXRESULTMB wins over the environment.
TEST_F(QueryLimitTest, ResultLimitFromTheConnectionStringWins) {
  ScopedVariable limit("KELPO_MAX_RESULT_MB", "64");
  connect({endlessResult(1000)}, "MaxResultMB=3");
  SQLHSTMT stmt = allocStmt();
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_ERROR);
  auto error = stmtError(stmt);
  EXPECT_EQ(error.state, "S1001");
  EXPECT_NE(error.message.find("result larger than MaxResultMB (3 MB)"), std::string::npos)
      << error.message;
}

// A limit that is no number of megabytes refuses the connect, naming it.
TEST_F(StalledServerTest, BadResultLimitRefusesTheConnect) {
  struct Case {
    const char *variable;
    const char *keyword;  // in SQLDriverConnect's string
    const char *named;
  } cases[] = {
      {"abc", "", "KELPO_MAX_RESULT_MB = 'abc'"},
      {"0", "", "KELPO_MAX_RESULT_MB = '0'"},
      {"5", ";MAXRESULTMB=-1", "MaxResultMB = '-1'"},
      {"5", ";maxresultmb=99999999999999999999", "MaxResultMB = '99999999999999999999'"},
  };
  for (const Case &c : cases) {
    ScopedVariable limit("KELPO_MAX_RESULT_MB", c.variable);
    std::string text = std::string("DSN=test@127.0.0.1") + c.keyword;
    EXPECT_EQ(SQLDriverConnect(hdbc_, nullptr, sqlText(text.c_str()), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              SQL_ERROR);
    auto error = dbcError();
    EXPECT_EQ(error.state, "08001") << c.named;
    EXPECT_NE(error.message.find(c.named), std::string::npos) << error.message;
  }
  SQLSetConnectOption(hdbc_, SQL_LOGIN_TIMEOUT, kOneSecond);
  EXPECT_EQ(connect(), SQL_ERROR);  // the server's one connection, for TearDown
}

// The closing request to a server that has stopped reading keeps to the
// login limit, even after statements without a limit.
TEST_F(QueryLimitTest, DisconnectKeepsToTheLoginLimit) {
  ASSERT_EQ(SQLSetConnectOption(hdbc_, SQL_LOGIN_TIMEOUT, kOneSecond), SQL_SUCCESS);
  connect({{testing::sendPacket("1\n"), testing::stall()}});
  SQLHSTMT stmt = allocStmt();
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("DELETE FROM t"), SQL_NTS), SQL_SUCCESS);
  dbc()->statementCount = 0;  // as received() does: the statement stays for TearDown
  int sock = dbc()->msqlSocket;
  std::string junk(64 * 1024, 'j');
  while (::send(sock, junk.data(), junk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
  auto disconnected = std::async(std::launch::async, [this] { return SQLDisconnect(hdbc_); });
  bool returned = disconnected.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!returned) ::shutdown(sock, SHUT_RDWR);  // free the blocked call to end the test
  EXPECT_EQ(disconnected.get(), SQL_SUCCESS);
  EXPECT_TRUE(returned);
}

}  // namespace
