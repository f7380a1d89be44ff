// Shared fixture of the client library's tests: a fresh library state per
// test and a scripted server the library is pointed at.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_server.h"
#include "msql.h"
#include "msql_internal.h"
#include "test_server_port.h"

namespace msql {

// The scripted peer's vocabulary, as the tests use it.
using kelpo::testing::closeConnection;
using kelpo::testing::describeColumn;
using kelpo::testing::endOfData;
using kelpo::testing::FakeAction;
using kelpo::testing::FakeClientConfig;
using kelpo::testing::FakeColumn;
using kelpo::testing::FakeRow;
using kelpo::testing::FakeScript;
using kelpo::testing::FakeServer;
using kelpo::testing::FakeValue;
using kelpo::testing::loginScript;
using kelpo::testing::packetHeader;
using kelpo::testing::pauseFor;
using kelpo::testing::queryScript;
using kelpo::testing::readPacket;
using kelpo::testing::resultSetReply;
using kelpo::testing::rowPayload;
using kelpo::testing::sendPacket;
using kelpo::testing::sendRaw;
using kelpo::testing::stall;
using kelpo::testing::streamRaw;

class MsqlTest : public ::testing::Test {
 protected:
  void SetUp() override { resetForTest(); }

  void TearDown() override {
    // A socket the test left open would keep the server's thread reading.
    // Only the client ends of connections to our server are closed: the
    // number of a socket the library dropped may belong to another by now.
    for (int sock : opened_) {
      sockaddr_in peer{};
      socklen_t size = sizeof peer;
      if (server_ && ::getpeername(sock, reinterpret_cast<sockaddr *>(&peer), &size) == 0 &&
          ntohs(peer.sin_port) == server_->port())
        ::close(sock);
    }
    server_.reset();
    port_.reset();
    resetForTest();
  }

  // Starts a scripted server (one script per connection) and points the
  // client at it.
  FakeServer &serve(std::vector<FakeScript> scripts) {
    server_ = std::make_unique<FakeServer>(std::move(scripts));
    port_.reset();  // one at a time: the 1.x port lives in the environment
    port_ = std::make_unique<TestServerPort>(server_->port());
    return *server_;
  }

  int open(const char *host = "127.0.0.1", const char *user = "tester") {
    int sock = msqlOpenServer(host, user);
    if (sock >= 0) opened_.push_back(sock);
    return sock;
  }

  static std::string errorText() { return msqlCopyError(nullptr); }

  FakeServer &server() { return *server_; }

 private:
  std::unique_ptr<FakeServer> server_;
  std::unique_ptr<TestServerPort> port_;
  std::vector<int> opened_;
};

}  // namespace msql
