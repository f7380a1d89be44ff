/*
 * Tests the driver's connect, disconnect and related entry points against a scripted fake server,
 * or against a port where nothing listens. The tests check which login and database packets reach
 * the server, how data source names and connection strings are split, what the trace shows, and
 * the states, messages and output buffers returned. Each test resets the client library and sets
 * USER, so the default login name is known. serve or serveNothing then writes and loads a
 * msql.conf naming the chosen port. received and receivedBeforeQuit read server_, so serve must
 * come first, and receivedBeforeQuit expects the client to have closed its connection already.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core_test_support.h"
#include "fake_server.h"
#include "msql_internal.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::readError;
using kelpo::core_testing::traceLines;
using kelpo::testing::FakeClientConfig;
using kelpo::testing::FakeScript;
using kelpo::testing::FakeServer;
using kelpo::testing::loginScript;
using kelpo::testing::readPacket;
using kelpo::testing::sendPacket;

// Casts away const so literals can be handed to the ODBC calls, which take SQLCHAR pointers; pass
// only texts the callee reads.
SQLCHAR *text(const char *s) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s)); }

// Login and database selection both accepted.
FakeScript acceptingScript() {
  // The greeting's version text is what ServerVersionComesFromThisConnection reads back as
  // SQL_DBMS_VER; the appended pair reads the database request and sends the reply.
  return loginScript("0:22:2.0.1-kelpo\n") + FakeScript{readPacket(), sendPacket("-100:\n")};
}

// The client library is pointed at a scripted server, or at a port where
// nothing listens.
class ConnectTest : public CoreTest {
 protected:
  void SetUp() override {
    // Resetting both here and in TearDown keeps a loaded config or connection of one test from
    // reaching the next.
    msql::resetForTest();
    // "tester" is the login every case without a user expects.
    setenv("USER", "tester", 1);
    CoreTest::SetUp();
  }

  void TearDown() override {
    CoreTest::TearDown();
    server_.reset();
    config_.reset();
    msql::resetForTest();
  }

  FakeServer &serve(std::vector<FakeScript> scripts) {
    server_ = std::make_unique<FakeServer>(std::move(scripts));
    // Each call writes a new config for this port and replaces any earlier one, so the last serve
    // or serveNothing decides the configured port.
    pointClientAt(server_->port());
    return *server_;
  }

  // A port that was just free: connecting there is refused. Returns the
  // client's text for the refusal.
  std::string serveNothing() {
    int port;
    {
      // The server binds a port and frees it when the block ends, so the port is known to have
      // been free just before the client tries it.
      FakeServer gone({});
      port = gone.port();
    }
    pointClientAt(port);
    return "Can't connect to MSQL server on 127.0.0.1:" + std::to_string(port) +
           " (Connection refused); port from msql.conf line 2 of " + config_->path();
  }

  // The packets read, less the closing request that disconnecting sends.
  std::vector<std::string> receivedBeforeQuit() {
    std::vector<std::string> packets = server_->received();
    // An empty list means not even the closing request arrived.
    EXPECT_FALSE(packets.empty());
    if (!packets.empty()) packets.pop_back();
    return packets;
  }
  std::vector<std::string> received() { return server_->received(); }

 private:
  void pointClientAt(int port) {
    config_ = std::make_unique<FakeClientConfig>(port);
    // An ASSERT failing here returns only from this helper; the test itself keeps running.
    ASSERT_EQ(msqlLoadConfig(config_->path().c_str()), 0);
  }

  std::unique_ptr<FakeServer> server_;
  std::unique_ptr<FakeClientConfig> config_;
};

// One login variant, with the exact packets the server should read before the closing request.
struct LoginCase {
  const char *name;
  bool driverConnect;
  const char *source;  // szDSN or the connection string
  // SQL_NTS, or a count that cuts source.
  SQLSMALLINT length;
  const char *uid;    // SQLConnect only; null for none
  std::string login;  // the login packet
  std::string useDb;  // the database request
};

TEST_F(ConnectTest, WhatReachesTheServer) {
  const LoginCase cases[] = {
      {"user, database and host", false, "joe.test@127.0.0.1", SQL_NTS, nullptr, "x_joe\n",
       "2:test\n"},
      {"database alone goes to the default host", false, "test", SQL_NTS, nullptr, "tester\n",
       "2:test\n"},
      {"database and host", false, "test@127.0.0.1", SQL_NTS, nullptr, "x_test@127\n",
       "2:0.0.1\n"},  // the first "." ends the user part
      {"szUID replaces the user", false, "joe.test@127.0.0.1", SQL_NTS, "ann", "x_ann\n",
       "2:test\n"},
      {"empty szUID means no user", false, "joe.test@127.0.0.1", SQL_NTS, "", "tester\n",
       "2:test\n"},
      {"cbDSN cuts the name", false, "testdb", 4, nullptr, "tester\n", "2:test\n"},
      {"keywords", true, "DSN=test@127.0.0.1;UID=joe/secret", SQL_NTS, nullptr, "x_joe\n",
       "2:test\n"},
      {"unknown keyword before DSN", true, "DRIVER={Kelpo};DSN=test@127.0.0.1", SQL_NTS, nullptr,
       "tester\n", "2:test\n"},
      {"blank before DSN hides it", true, " DSN=test", SQL_NTS, nullptr, "tester\n", "2:\n"},
      {"cbConnStrIn cuts the string", true, "DSN=test;UID=joe", 8, nullptr, "tester\n", "2:test\n"},
  };
  for (const LoginCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server and config per case, since each case disconnects and checks only its own
    // packets.
    serve({acceptingScript()});
    // SQLConnect passes the case's user and no password; SQLDriverConnect carries everything in
    // the string.
    SQLRETURN rc = c.driverConnect
                       ? SQLDriverConnect(hdbc_, nullptr, text(c.source), c.length, nullptr, 0,
                                          nullptr, SQL_DRIVER_NOPROMPT)
                       : SQLConnect(hdbc_, text(c.source), c.length, c.uid ? text(c.uid) : nullptr,
                                    SQL_NTS, nullptr, SQL_NTS);
    ASSERT_EQ(rc, SQL_SUCCESS) << dbcError().message;
    EXPECT_EQ(dbc()->connected, 1);
    EXPECT_GE(dbc()->msqlSocket, 0);
    EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
    // Disconnecting marks the socket closed with -1.
    EXPECT_EQ(dbc()->msqlSocket, -1);
    EXPECT_EQ(receivedBeforeQuit(), (std::vector<std::string>{c.login, c.useDb}));
  }
}

TEST_F(ConnectTest, PasswordIsNeitherSentNorTraced) {
  serve({acceptingScript()});
  auto lines = traceLines(2, [&] {
    EXPECT_EQ(SQLDriverConnect(hdbc_, nullptr, text("DSN=test@127.0.0.1;UID=joe/secret"), SQL_NTS,
                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_SUCCESS);
  });
  const std::vector<std::string> values = {
      "+ [mSQL 2.x][SQLDriverConnect] DB   = 'test'",
      "+ [mSQL 2.x]                   host = '127.0.0.1'",
      "+ [mSQL 2.x]                   user = 'joe'",
      "+ [mSQL 2.x]                   pw   = '********'",
      "< [mSQL 2.x][SQLDriverConnect] SQL_SUCCESS",
  };
  ASSERT_GE(lines.size(), values.size());
  // Only the last five lines are compared: the split values, the password masked, then the result.
  EXPECT_EQ(std::vector<std::string>(lines.end() - values.size(), lines.end()), values);
  // No trace line may carry the password, not even the raw input.
  for (const std::string &line : lines) EXPECT_EQ(line.find("secret"), std::string::npos);

  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
  // Nor may any packet, including the closing request.
  for (const std::string &packet : received())
    EXPECT_EQ(packet.find("secret"), std::string::npos) << packet;
}

// Ignored pieces are named in the trace, their values masked: a client may
// spell the password keyword in a way the driver does not know.
TEST_F(ConnectTest, UnknownKeywordsAreTracedWithoutValues) {
  std::string refused = serveNothing();
  // The port is refused, so the lines end with the connect error. 'SERVER' has no "=", so it is
  // unknown rather than a SERVER value. 'X=' has an empty value, so nothing is masked. "Pwd" is
  // not read as the password keyword, so it is listed too.
  auto lines = traceLines(1, [&] {
    SQLDriverConnect(hdbc_, nullptr, text("DRIVER={Kelpo};Pwd=secret;SERVER;DSN=db@127.0.0.1;X="),
                     SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  });
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "> [mSQL 2.x][SQLDriverConnect] unknown input keyword 'DRIVER=********'",
                "> [mSQL 2.x][SQLDriverConnect] unknown input keyword 'Pwd=********'",
                "> [mSQL 2.x][SQLDriverConnect] unknown input keyword 'SERVER'",
                "> [mSQL 2.x][SQLDriverConnect] unknown input keyword 'X='",
                "! [mSQL 2.x][SQLDriverConnect] can't connect to server (" + refused + ")"}));
}

// A port given with the data source or the connection string wins over
// msql.conf's, which here names a port where nothing listens.
TEST_F(ConnectTest, PortOfTheDataSourceWinsOverTheConfiguredOne) {
  int port;
  {
    // The reference dies with the block, but server_ keeps the server running; two scripts serve
    // the two connects below.
    FakeServer &server = serve({acceptingScript(), acceptingScript()});
    port = server.port();
  }
  // Only the config is replaced here; server_ is left alone.
  serveNothing();  // msql.conf now names a dead port; the server still runs
  std::string address = "127.0.0.1:" + std::to_string(port);
  std::string name = "joe.test@" + address;
  ASSERT_EQ(SQLConnect(hdbc_, text(name.c_str()), SQL_NTS, nullptr, 0, nullptr, 0), SQL_SUCCESS)
      << dbcError().message;
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
  // The lowercase "server" is still matched as SERVER; the PORT value overrides the configured
  // dead port, and DATABASE replaces the DSN's.
  std::string input = "server=127.0.0.1;PORT=" + std::to_string(port) + ";DATABASE=other;UID=ann";
  auto lines = traceLines(2, [&] {
    EXPECT_EQ(SQLDriverConnect(hdbc_, nullptr, text(input.c_str()), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              SQL_SUCCESS)
        << dbcError().message;
  });
  // The traced host is the server address, with the PORT value joined behind ":".
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "+ [mSQL 2.x]                   host = '" + address + "'"),
            lines.end());
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
}

TEST_F(ConnectTest, SecondConnectKeepsTheFirst) {
  serve({acceptingScript()});
  ASSERT_EQ(SQLConnect(hdbc_, text("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0),
            SQL_SUCCESS);
  // Kept to prove the refused calls leave the open socket in place.
  int socket = dbc()->msqlSocket;
  EXPECT_EQ(SQLConnect(hdbc_, text("ann.other@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0),
            SQL_ERROR);
  EXPECT_EQ(dbcError().state, "08002");
  EXPECT_EQ(SQLDriverConnect(hdbc_, nullptr, text("DSN=other"), SQL_NTS, nullptr, 0, nullptr,
                             SQL_DRIVER_NOPROMPT),
            SQL_ERROR);
  EXPECT_EQ(dbcError().message, "[mSQL 2.x][SQLDriverConnect] already connected");
  EXPECT_EQ(dbc()->msqlSocket, socket);
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
  // Only the first login reached the server.
  EXPECT_EQ(receivedBeforeQuit(), (std::vector<std::string>{"x_joe\n", "2:test\n"}));
}

TEST_F(ConnectTest, RefusedServer) {
  std::string refused = serveNothing();
  EXPECT_EQ(SQLConnect(hdbc_, text("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0),
            SQL_ERROR);
  EXPECT_LT(dbc()->msqlSocket, 0);
  EXPECT_EQ(dbc()->connected, 0);
  auto error = dbcError();
  EXPECT_EQ(error.state, "08001");
  // The native error is the state's number.
  EXPECT_EQ(error.native, 8001);
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLConnect] can't connect to server (" + refused + ")");
  // A later disconnect finds nothing to close.
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(dbcError().state, "08003");
}

// The script answers the database request with an error, after which the driver must drop the
// server connection itself.
TEST_F(ConnectTest, UnknownDatabaseClosesTheConnection) {
  serve({loginScript() + FakeScript{readPacket(), sendPacket("-1:Unknown database \"nope\"\n")}});
  auto lines = traceLines(1, [&] {
    EXPECT_EQ(SQLDriverConnect(hdbc_, nullptr, text("DSN=nope@127.0.0.1"), SQL_NTS, nullptr, 0,
                               nullptr, SQL_DRIVER_NOPROMPT),
              SQL_ERROR);
  });
  EXPECT_EQ(lines,
            (std::vector<std::string>{"! [mSQL 2.x][SQLDriverConnect] can't connect to database "
                                      "(Unknown database \"nope\")"}));
  EXPECT_EQ(dbc()->msqlSocket, -1);
  EXPECT_EQ(dbc()->connected, 0);
  auto error = dbcError();
  EXPECT_EQ(error.state, "08004");
  EXPECT_EQ(error.message,
            "[mSQL 2.x][SQLDriverConnect] can't connect to database (Unknown database \"nope\")");
  // No UID, so the login is "tester"; the last packet, dropped here, is the closing request the
  // driver sent on failure.
  EXPECT_EQ(receivedBeforeQuit(), (std::vector<std::string>{"tester\n", "2:nope\n"}));
}

TEST_F(ConnectTest, DisconnectRules) {
  // Disconnecting an unconnected handle is informational only.
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS_WITH_INFO);
  auto error = dbcError();
  EXPECT_EQ(error.state, "08003");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLDisconnect] not connected");

  serve({acceptingScript()});
  ASSERT_EQ(SQLConnect(hdbc_, text("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0),
            SQL_SUCCESS);
  SQLHSTMT stmt = allocStmt();
  // An allocated statement blocks disconnecting and leaves the connection open.
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_ERROR);
  error = dbcError();
  EXPECT_EQ(error.state, "25000");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLDisconnect] transaction in progress");
  EXPECT_EQ(dbc()->connected, 1);
  dropStmt(stmt);
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
  EXPECT_EQ(dbc()->connected, 0);

  // Connected without a server connection: nothing to close.
  dbc()->connected = 1;
  dbc()->msqlSocket = -1;
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_ERROR);
  EXPECT_EQ(dbcError().state, "58004");
  // Cleared again so the handle is left unconnected.
  dbc()->connected = 0;
}

// The input string goes back, cut to the caller's buffer, even when the
// server cannot be reached.
TEST_F(ConnectTest, ConnectionStringOut) {
  serveNothing();
  // Shorter than any cut below except 16 and 100, so each case shows a different cut.
  const std::string input = "DSN=test@127.0.";  // 15 characters
  struct Case {
    SQLSMALLINT size;
    std::optional<std::string> stored;  // nullopt: the buffer is untouched
    SQLSMALLINT length;
  };
  // The returned length is the smaller of 15 and the buffer size: 100 and 16 give 15, 8 gives 8
  // with 7 characters and a NUL, 1 gives 1 with only the NUL, and 0 writes nothing.
  const Case cases[] = {
      {100, input, 15},           {16, input, 15}, {15, input.substr(0, 14), 15},
      {8, input.substr(0, 7), 8}, {1, "", 1},      {0, std::nullopt, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    char out[128];
    // Filling with 'z' shows any byte the driver writes.
    std::memset(out, 'z', sizeof out);
    SQLSMALLINT length = -99;
    EXPECT_EQ(
        SQLDriverConnect(hdbc_, nullptr, text(input.c_str()), SQL_NTS,
                         reinterpret_cast<SQLCHAR *>(out), c.size, &length, SQL_DRIVER_NOPROMPT),
        SQL_ERROR);
    EXPECT_EQ(dbcError().state, "08001");
    if (c.stored) {
      EXPECT_EQ(std::string(out), *c.stored);
      // The byte after the terminator stays 'z': nothing is written past the NUL.
      EXPECT_EQ(out[c.stored->size() + 1], 'z');
    } else {
      EXPECT_EQ(out[0], 'z');
    }
    EXPECT_EQ(length, c.length);
  }
}

// Negative lengths other than SQL_NTS are refused before anything is read
// or written; null texts may carry any length.
TEST_F(ConnectTest, NegativeLengths) {
  serveNothing();
  SQLCHAR dsn[] = "joe.test@127.0.0.1";
  struct Case {
    const char *name;
    SQLSMALLINT cbDSN, cbUID, cbAuthStr;
  };
  // SQL_NTS is the only accepted negative; -32768 is the smallest SQLSMALLINT.
  const Case connectCases[] = {
      {"cbDSN", -1, SQL_NTS, SQL_NTS},
      {"cbUID", SQL_NTS, -2, SQL_NTS},
      {"cbAuthStr", SQL_NTS, SQL_NTS, -100},
      {"cbDSN minimum", -32768, 0, 0},
  };
  for (const Case &c : connectCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SQLConnect(hdbc_, dsn, c.cbDSN, text("ann"), c.cbUID, text("pw"), c.cbAuthStr),
              SQL_ERROR);
    auto error = dbcError();
    EXPECT_EQ(error.state, "S1090");
    EXPECT_EQ(error.message, "[mSQL 2.x][SQLConnect] invalid string or buffer length");
  }

  char out[8] = "zzzzzzz";
  SQLSMALLINT length = -99;
  const std::pair<SQLSMALLINT, SQLSMALLINT> driverCases[] = {{-1, 8}, {SQL_NTS, -1}};
  for (auto [cbIn, cbOutMax] : driverCases) {
    EXPECT_EQ(SQLDriverConnect(hdbc_, nullptr, dsn, cbIn, reinterpret_cast<SQLCHAR *>(out),
                               cbOutMax, &length, SQL_DRIVER_NOPROMPT),
              SQL_ERROR);
    EXPECT_EQ(dbcError().message, "[mSQL 2.x][SQLDriverConnect] invalid string or buffer length");
  }
  // The refused calls wrote neither the buffer nor the length.
  EXPECT_STREQ(out, "zzzzzzz");
  EXPECT_EQ(length, -99);

  // Lengths of absent texts are not looked at: this reaches the server.
  EXPECT_EQ(SQLConnect(hdbc_, dsn, SQL_NTS, nullptr, -7, nullptr, -7), SQL_ERROR);
  EXPECT_EQ(dbcError().state, "08001");
}

// The server's version and name (the host as given) come from this connection.
TEST_F(ConnectTest, ServerVersionComesFromThisConnection) {
  const std::pair<SQLUSMALLINT, std::string> cases[] = {
      {SQL_DBMS_VER, "2.0.1-kelpo"},
      {SQL_SERVER_NAME, "127.0.0.1"},
  };
  serve({acceptingScript()});
  char version[64] = "";
  SQLSMALLINT length = 0;
  for (const auto &[type, expected] : cases) {
    // Both values need a connection: state 08003 before connecting.
    EXPECT_EQ(SQLGetInfo(hdbc_, type, version, sizeof version, &length), SQL_ERROR);
    EXPECT_EQ(dbcError().state, "08003");
  }

  ASSERT_EQ(SQLConnect(hdbc_, text("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0),
            SQL_SUCCESS);
  for (const auto &[type, expected] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(SQLGetInfo(hdbc_, type, version, sizeof version, &length), SQL_SUCCESS);
    EXPECT_EQ(std::string(version), expected);
    // The length is the full text length, as the 64-byte buffer holds all of it.
    EXPECT_EQ(length, static_cast<SQLSMALLINT>(expected.size()));
  }
  EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
}

TEST(BrowseConnect, AnswersSuccessWithoutLooking) {
  // Even with a null handle and null buffers.
  EXPECT_EQ(SQLBrowseConnect(nullptr, nullptr, 0, nullptr, 0, nullptr), SQL_SUCCESS);
}

}  // namespace
