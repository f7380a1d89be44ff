// Test fixture for the statement entry points: a connection to a scripted
// server that answers the queries the test lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fake_server.h"
#include "msql_internal.h"
#include "test_server_port.h"

namespace kelpo::core_testing {

inline SQLCHAR *sqlText(const char *s) {
  return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s));
}

// A column of the usual test result: its table, name, type code, length.
inline testing::FakeColumn column(const char *name, int type, int length, bool notNull = false) {
  return {"t", name, type, length, notNull};
}

class StatementTest : public CoreTest {
 protected:
  void SetUp() override {
    msql::resetForTest();
    CoreTest::SetUp();
  }

  void TearDown() override {
    CoreTest::TearDown();
    server_.reset();
    port_.reset();
    msql::resetForTest();
  }

  // Connects to a server that reads one query per reply and sends the
  // reply's packets; with SQLDriverConnect and `moreKeywords` after the
  // data source when they are given.
  void connect(const std::vector<testing::FakeScript> &replies,
               const std::string &moreKeywords = "") {
    testing::FakeScript script =
        testing::loginScript(msql::kTestGreeting) +
        testing::queryScript({testing::sendPacket("-100:\n")});  // the database selection
    for (const testing::FakeScript &reply : replies) script = script + testing::queryScript(reply);
    server_ = std::make_unique<testing::FakeServer>(std::vector<testing::FakeScript>{script});
    port_ = std::make_unique<msql::TestServerPort>(server_->port());
    ASSERT_TRUE(port_->loaded());
    if (moreKeywords.empty()) {
      ASSERT_EQ(SQLConnect(hdbc_, sqlText("joe.test@127.0.0.1"), SQL_NTS, nullptr, 0, nullptr, 0),
                SQL_SUCCESS);
    } else {
      std::string text = "DSN=test@127.0.0.1;UID=joe;" + moreKeywords;
      ASSERT_EQ(SQLDriverConnect(hdbc_, nullptr, sqlText(text.c_str()), SQL_NTS, nullptr, 0,
                                 nullptr, SQL_DRIVER_NOPROMPT),
                SQL_SUCCESS);
    }
  }

  // The queries the server read, after login and database selection and
  // before the closing request.
  std::vector<std::string> queries() {
    if (dbc()->connected) {
      dbc()->statementCount = 0;
      EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
    }
    std::vector<std::string> packets = server_->received();
    if (packets.size() < 3) return {};
    return std::vector<std::string>(packets.begin() + 2, packets.end() - 1);
  }

  // Every packet the server read, once the connection has ended.
  std::vector<std::string> received() {
    if (dbc()->connected) {
      dbc()->statementCount = 0;
      EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
    }
    return server_->received();
  }

  Diagnostic stmtError(SQLHSTMT stmt) { return readError(nullptr, nullptr, stmt); }

  testing::FakeServer &server() { return *server_; }

 private:
  std::unique_ptr<testing::FakeServer> server_;
  std::unique_ptr<msql::TestServerPort> port_;
};

}  // namespace kelpo::core_testing
