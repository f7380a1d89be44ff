// Sends the client library to a scripted server on loopback, for the tests
// of the library and of the drivers: the 2.x library takes the port from an
// msql.conf, the 1.x library from MSQL_TCP_PORT.
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>

#include "fake_server.h"
#include "msql.h"

namespace msql {

// The greeting of a server that speaks the library's protocol level.
#ifdef KELPO_MSQL1
inline constexpr char kTestGreeting[] = "0:6:1.0.16\n";
#else
inline constexpr char kTestGreeting[] = "0:22:2.0.1\n";
#endif

class TestServerPort {
 public:
  explicit TestServerPort(int port) {
#ifdef KELPO_MSQL1
    ::setenv("MSQL_TCP_PORT", std::to_string(port).c_str(), 1);
#else
    config_ = std::make_unique<kelpo::testing::FakeClientConfig>(port);
    loaded_ = msqlLoadConfig(config_->path().c_str()) == 0;
#endif
  }
  ~TestServerPort() {
#ifdef KELPO_MSQL1
    ::unsetenv("MSQL_TCP_PORT");
#endif
  }
  TestServerPort(const TestServerPort &) = delete;
  TestServerPort &operator=(const TestServerPort &) = delete;

  // Whether the client took the port in.
  bool loaded() const { return loaded_; }

 private:
#ifndef KELPO_MSQL1
  std::unique_ptr<kelpo::testing::FakeClientConfig> config_;
#endif
  bool loaded_ = true;
};

}  // namespace msql
