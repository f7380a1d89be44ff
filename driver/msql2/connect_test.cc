// Opening, selecting a database and closing against a scripted server.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <string>

#include "msql_test_support.h"

namespace msql {
namespace {

using MsqlConnectTest = MsqlTest;

// The greeting "0:22:2.0.1\n" yields protocol level 22 and the version text "2.0.1", and the host
// text is the literal host with " via TCP/IP" appended.
TEST_F(MsqlConnectTest, GreetingWithVersionLogsInAndRecordsTheServer) {
  serve({loginScript("0:22:2.0.1\n")});
  int sock = open("127.0.0.1", "bob");
  ASSERT_GE(sock, 0) << errorText();
  EXPECT_STREQ(msqlServerVersionText(), "2.0.1");
  EXPECT_STREQ(msqlHostText(), "127.0.0.1 via TCP/IP");
  EXPECT_EQ(msqlProtocolLevel(), 22);
  EXPECT_EQ(errorText(), "");
  msqlCloseServer(sock);
  // The server saw exactly two packets: the login carrying the user name, then the quit request
  // "1:\n" that closeServer writes without waiting for a reply.
  EXPECT_EQ(server().received(), (std::vector<std::string>{"x_bob\n", "1:\n"}));
}

// A null user falls back to the USER environment variable, and when USER is unset the login
// expected is "unknown\n".
TEST_F(MsqlConnectTest, NullHostAndUserMeanLocalhostAndTheProcessOwner) {
  struct Case {
    const char *envUser;
    const char *login;
  } cases[] = {{"alice", "alice\n"}, {nullptr, "unknown\n"}};
  // The value is copied into a std::string because the pointer from getenv may not survive the
  // setenv and unsetenv calls below.
  const char *saved = std::getenv("USER");
  std::string savedUser = saved ? saved : "";
  for (const Case &c : cases) {
    if (c.envUser)
      ::setenv("USER", c.envUser, 1);
    else
      ::unsetenv("USER");
    serve({loginScript()});
    // A null host parses as an empty address, which openServer replaces with kDefaultHost, as the
    // host text shows.
    int sock = open(nullptr, nullptr);
    ASSERT_GE(sock, 0) << errorText();
    EXPECT_STREQ(msqlHostText(), "localhost via TCP/IP");
    msqlCloseServer(sock);
    EXPECT_EQ(server().received(), (std::vector<std::string>{c.login, "1:\n"}));
  }
  // USER is restored, or unset again, so that later tests see the environment this test started
  // with.
  if (saved)
    ::setenv("USER", savedUser.c_str(), 1);
  else
    ::unsetenv("USER");
}

// A greeting with a level but no version field still passes the level check, and the fixed
// handshake text is stored as the version.
TEST_F(MsqlConnectTest, GreetingWithoutVersionStillLogsIn) {
  serve({loginScript("0:22\n")});
  int sock = open();
  ASSERT_GE(sock, 0) << errorText();
  EXPECT_STREQ(msqlServerVersionText(), "Error in server handshake!");
  msqlCloseServer(sock);
}

// Each case scripts the server's side of a failed opening. Levels 23 and 6 both differ from the
// client's 22; "hello\n" has no colon; "-1:..." is an error reply whose text becomes the error; a
// bare "-1" gives "Unknown MSQL error". An empty packet, a close, a header promising 5 bytes
// followed by only 3, and a close after login all read as the server having gone away.
TEST_F(MsqlConnectTest, BadOpeningsFailAndCloseTheSocket) {
  struct Case {
    FakeScript script;
    std::string error;
  } cases[] = {
      {{sendPacket("0:23:2.0.1\n")}, "Protocol mismatch. Server Version = 23 Client Version = 22"},
      {{sendPacket("0:6:1.0.16\n")}, "Protocol mismatch. Server Version = 6 Client Version = 22"},
      {{sendPacket("hello\n")}, "Bad packet received from server"},
      {{sendPacket("-1:Too many connections\n")}, "Too many connections"},
      {{sendPacket("-1\n")}, "Unknown MSQL error"},
      {{sendPacket("")}, "MSQL server has gone away"},
      {{closeConnection()}, "MSQL server has gone away"},
      {{sendRaw(packetHeader(5) + "0:2"), closeConnection()}, "MSQL server has gone away"},
      {{sendPacket("0:22:2.0.1\n"), readPacket(), sendPacket("-1:Access denied\n")},
       "Access denied"},
      {{sendPacket("0:22:2.0.1\n"), readPacket(), closeConnection()}, "MSQL server has gone away"},
  };
  for (const Case &c : cases) {
    serve({c.script});
    // The failure of each case travels through setError, so errorText must match the case's text
    // exactly.
    EXPECT_EQ(open(), -1) << c.error;
    EXPECT_EQ(errorText(), c.error);
    // The client hung up: the server's connection ends without a QUIT.
    EXPECT_TRUE(server().waitDone());
    // No quit request may appear: a failed opening ends the connection directly, without going
    // through closeServer.
    for (const std::string &packet : server().received()) EXPECT_NE(packet, "1:\n");
  }
}

// A refused connect names the port and where it came from.
TEST_F(MsqlConnectTest, UnreachableServersAreReported) {
  // Taking the port of a server that has already been destroyed gives a port where nothing
  // listens.
  int port;
  {
    // A port where nobody listens: our server's, after it is gone.
    FakeServer gone({});
    port = gone.port();
  }
  // The port is written into a configuration file, so the error text can name the file line it
  // came from.
  FakeClientConfig config(port);
  msqlLoadConfig(config.path().c_str());
  std::string refused =
      "Can't connect to MSQL server on 127.0.0.1:" + std::to_string(port) + " (Connection refused)";
  ::testing::internal::CaptureStderr();
  // The name lookup fails before any connect, so this failure writes nothing to standard error.
  EXPECT_EQ(msqlOpenServer("no-such-host.invalid", "u"), -1);
  EXPECT_EQ(errorText(), "Unknown MSQL Server Host (no-such-host.invalid)");
  // With no port given in the host, the configured port is used and the error ends with its file
  // and line.
  EXPECT_EQ(msqlOpenServer("127.0.0.1", "u"), -1);
  EXPECT_EQ(errorText(), refused + "; port from msql.conf line 2 of " + config.path());
  // The same port given with the host is credited to the data source instead of msql.conf.
  EXPECT_EQ(msqlOpenServer(("127.0.0.1:" + std::to_string(port)).c_str(), "u"), -1);
  EXPECT_EQ(errorText(), refused + "; port from the data source");
  // A port that is not a number is rejected while the address is parsed, before any socket is
  // created.
  EXPECT_EQ(msqlOpenServer("127.0.0.1:http", "u"), -1);
  EXPECT_EQ(errorText(), "Bad port in MSQL server address (127.0.0.1:http)");
  // Only the two refused connects print a line; the lookup failure and the bad port print none.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Connect: Connection refused\nConnect: Connection refused\n");
}

// A port written with the host wins over the configured one.
TEST_F(MsqlConnectTest, PortWithTheHostWinsOverTheConfiguredOne) {
  FakeServer &peer = serve({loginScript(kTestGreeting)});
  int elsewhere;
  {
    FakeServer gone({});
    elsewhere = gone.port();
  }
  // The configured port points to a dead server, so the login can succeed only if the port given
  // with the host wins.
  TestServerPort configured(elsewhere);
  int sock = open(("127.0.0.1:" + std::to_string(peer.port())).c_str());
  ASSERT_GE(sock, 0) << errorText();
  EXPECT_STREQ(msqlHostText(), "127.0.0.1 via TCP/IP");
  msqlCloseServer(sock);
  // The first packet is the login with the test helper's default user.
  EXPECT_EQ(peer.received().front(), "x_tester\n");
}

// Three selections get, in turn, an error with text, a bare error and a success; each request
// travels as "2:" followed by the name.
TEST_F(MsqlConnectTest, UseDbSendsTheNameAndReportsServerErrors) {
  serve({loginScript() + FakeScript{readPacket(), sendPacket("-1:No such database\n"), readPacket(),
                                    sendPacket("-1\n"), readPacket(), sendPacket("1:\n")}});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlUseDB(sock, "nodb"), -1);
  EXPECT_EQ(errorText(), "No such database");
  EXPECT_EQ(msqlUseDB(sock, "nodb"), -1);
  EXPECT_EQ(errorText(), "Unknown MSQL error");
  EXPECT_EQ(msqlUseDB(sock, "test"), 0);  // the socket stayed open
  EXPECT_EQ(errorText(), "");
  msqlCloseServer(sock);
  EXPECT_EQ(server().received(),
            (std::vector<std::string>{"x_tester\n", "2:nodb\n", "2:nodb\n", "2:test\n", "1:\n"}));
}

// A 300-character error text is cut to 159 characters, so the copy and its terminator fit in
// MSQL_ERROR_TEXT_SIZE bytes.
TEST_F(MsqlConnectTest, LongServerMessagesAreCut) {
  serve(
      {loginScript() + FakeScript{readPacket(), sendPacket("-1:" + std::string(300, 'e') + "\n")}});
  int sock = open();
  ASSERT_GE(sock, 0);
  EXPECT_EQ(msqlUseDB(sock, "x"), -1);
  EXPECT_EQ(errorText(), std::string(159, 'e'));
  char copy[MSQL_ERROR_TEXT_SIZE];
  // msqlCopyError returns the buffer it was given.
  EXPECT_EQ(msqlCopyError(copy), copy);
  EXPECT_EQ(std::string(copy), std::string(159, 'e'));
  msqlCloseServer(sock);
}

// A payload of exactly 32768 bytes is accepted, and 32769 is refused with a line on standard
// error. A zero length means nothing was read, 0x80000010 decodes as negative and is refused
// silently, and two bytes followed by a close leave the header unfinished.
TEST_F(MsqlConnectTest, ReplyLengthsAtAndBeyondTheLimit) {
  struct Case {
    std::string raw;  // the reply to the database selection
    int result;
    std::string error;
    std::string stderrText;
  } cases[] = {
      {packetHeader(32768) + "1:" + std::string(32766, ' '), 0, "", ""},
      {packetHeader(32769) + std::string(32769, ' '), -1, "MSQL server has gone away",
       "Packet too large (32769)\n"},
      {packetHeader(0), -1, "MSQL server has gone away", ""},
      {packetHeader(0x80000010u), -1, "MSQL server has gone away", ""},
      {std::string("\x01\x00", 2), -1, "MSQL server has gone away", ""},
  };
  for (const Case &c : cases) {
    serve({loginScript() + FakeScript{readPacket(), sendRaw(c.raw), closeConnection()}});
    int sock = open();
    ASSERT_GE(sock, 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(msqlUseDB(sock, "db"), c.result) << c.error;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderrText);
    EXPECT_EQ(errorText(), c.error);
    // Only the successful case still has a connection to close; every failed one was already ended
    // by the read.
    if (c.result == 0) msqlCloseServer(sock);
    // In every case, including the failures, the server must see its connection end.
    EXPECT_TRUE(server().waitDone()) << "socket left open: " << c.error;
  }
}

TEST_F(MsqlConnectTest, ServerGoneBeforeTheRequestIsReportedWithoutASignal) {
  serve({loginScript() + FakeScript{closeConnection()}});
  int sock = open();
  ASSERT_GE(sock, 0);
  // Waiting for the server to finish first guarantees the close has happened before the request is
  // sent.
  ASSERT_TRUE(server().waitDone());
  EXPECT_EQ(msqlUseDB(sock, "db"), -1);
  EXPECT_EQ(errorText(), "MSQL server has gone away");
  // Once lost, the connection keeps failing with the same text on later calls.
  EXPECT_EQ(msqlSendQuery(sock, "select 1"), -1);  // the socket is gone
  EXPECT_EQ(errorText(), "MSQL server has gone away");
}

TEST_F(MsqlConnectTest, WritesToAResetConnectionFailWithoutASignal) {
  serve({loginScript() + FakeScript{closeConnection()}});
  int sock = open();
  ASSERT_GE(sock, 0);
  ASSERT_TRUE(server().waitDone());
  // The first write draws a reset from the peer, a later one fails; with the
  // default disposition a SIGPIPE would end this test program.
  sighandler_t previous = std::signal(SIGPIPE, SIG_DFL);
  int result = 0;
  // The first write can succeed into the socket's send buffer before the reset arrives, so the
  // test retries up to 100 times with 5 ms pauses.
  for (int i = 0; i < 100 && result == 0; ++i) {
    // The request goes out through the process's packet buffer: the payload is placed in it and
    // writePacket adds the length header in front.
    std::memcpy(clientState().payloadArea(), "1:\n", 3);
    result = clientState().connections.find(sock)->writePacket(3);
    if (result == 0) ::usleep(5000);
  }
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(result, -1);
  ::close(sock);
}

// Bytes a server sent ahead of a request stay with their connection while
// another connection is used.
TEST_F(MsqlConnectTest, ReceivedBytesStayWithTheirConnection) {
  // Both replies go out in a single raw write, so one receive can take both into the first
  // connection's buffer.
  const std::string first = "-1:first\n", second = "-1:second\n";
  serve({loginScript() +
         FakeScript{readPacket(),
                    sendRaw(packetHeader(static_cast<uint32_t>(first.size())) + first +
                            packetHeader(static_cast<uint32_t>(second.size())) + second),
                    readPacket(), sendPacket("-1:too late\n")}});
  int sock = open();
  ASSERT_GE(sock, 0);
  // The first reply answers this request, while the second stays unconsumed in that connection's
  // buffer.
  EXPECT_EQ(msqlUseDB(sock, "a"), -1);
  EXPECT_EQ(errorText(), "first");

  FakeServer other({loginScript() + queryScript({sendPacket("-1:other\n")})});
  // The configured port is pointed at the second server, so opening without a port reaches it.
  TestServerPort otherPort(other.port());
  int otherSock = msqlOpenServer("127.0.0.1", "tester");
  ASSERT_GE(otherSock, 0) << errorText();
  EXPECT_EQ(msqlUseDB(otherSock, "b"), -1);
  EXPECT_EQ(errorText(), "other");
  msqlCloseServer(otherSock);

  // The second reply stayed with its connection, where it answers no
  // request: it is found before the next request goes out.
  EXPECT_EQ(msqlUseDB(sock, "c"), -1);
  // The leftover reply is found before the next request is sent, and it ends the connection as out
  // of step.
  EXPECT_EQ(errorText(), MSQL_OUT_OF_STEP_TEXT);
  msqlCloseServer(sock);
}

// The owner of a lost connection still holds its number until it closes it;
// meanwhile the number must not pass to another connection, or the owner's
// close would end that one.
TEST_F(MsqlConnectTest, LostConnectionKeepsItsNumberUntilClosed) {
  serve({loginScript() + FakeScript{closeConnection()}});
  int sock = open();
  ASSERT_GE(sock, 0);
  ASSERT_TRUE(server().waitDone());
  EXPECT_EQ(msqlSendQuery(sock, "select 1"), -1);
  EXPECT_EQ(errorText(), "MSQL server has gone away");

  // The lost connection's descriptor is still open, so its number stays reserved for the owner.
  EXPECT_NE(::fcntl(sock, F_GETFD), -1);
  int other = ::socket(AF_INET, SOCK_STREAM, 0);
  // A new socket cannot reuse the number while that descriptor is still held.
  EXPECT_NE(other, sock);
  ::close(other);

  msqlCloseServer(sock);
  // Closing the connection releases the descriptor, so F_GETFD now fails with EBADF.
  EXPECT_EQ(::fcntl(sock, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(MsqlConnectTest, OversizeRequestIsRefusedBeforeSending) {
  serve({loginScript() + FakeScript{readPacket(), sendPacket("1:\n")}});
  int sock = open();
  ASSERT_GE(sock, 0);
  // A name of MSQL_MAX_PAYLOAD bytes plus the request's prefix exceeds the payload limit.
  std::string name(MSQL_MAX_PAYLOAD, 'n');
  EXPECT_EQ(msqlUseDB(sock, name.c_str()), -1);
  EXPECT_EQ(errorText(), "Request too large (more than 32768 bytes)");
  EXPECT_EQ(msqlUseDB(sock, "ok"), 0);  // nothing of it went out
  msqlCloseServer(sock);
  // The server received nothing of the refused request, only the login, the later selection and
  // the quit.
  EXPECT_EQ(server().received(), (std::vector<std::string>{"x_tester\n", "2:ok\n", "1:\n"}));
}

// The trace is switched on through the environment before the opening reads the debug switches.
TEST_F(MsqlConnectTest, ApiTraceShowsTheConversation) {
  ::setenv("VOZEVEZ_DEBUG", "msql_api", 1);
  serve({loginScript() + FakeScript{readPacket(), sendPacket("1:\n")}});
  ::testing::internal::CaptureStdout();
  int sock = open("127.0.0.1", "u");
  ASSERT_GE(sock, 0);
  msqlUseDB(sock, "db");
  msqlCloseServer(sock);
  std::string out = ::testing::internal::GetCapturedStdout();
  ::unsetenv("VOZEVEZ_DEBUG");
  std::string port = std::to_string(server().port());
  std::string s = std::to_string(sock);
  // The greeting line includes the newline that ends the server's greeting, and the last line
  // comes from endConnection when the connection closes.
  EXPECT_EQ(out,
            "\n-------------------------------------------------------\n"
            "VOZEVEZ_DEBUG found. kelpodr1 started with the following:-\n\n"
            "Debug level : api\n"
            "\n-------------------------------------------------------\n\n"
            "[kelpodr1] Server name = 127.0.0.1.  Using TCP sock (" +
                port +
                ")\n"
                "[kelpodr1] Connection socket = " +
                s +
                "\n"
                "[kelpodr1] mSQL protocol version - API=22, server=22\n"
                "[kelpodr1] Server greeting = '2.0.1\n'\n"
                "[kelpodr1] Select Database = \"db\"\n"
                "[kelpodr1] Server socket (" +
                s + ") closed\n");
}

}  // namespace
}  // namespace msql
