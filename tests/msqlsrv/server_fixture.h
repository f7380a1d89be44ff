// The fixture of the msqlsrv tests: a private server on a free port with
// "tester" as its administrator, and the requests most tests begin with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "msqlsrv_process.h"
#include "temp_dir.h"
#include "wire_client.h"

namespace msqlsrv_e2e {

using kelpo::testing::MsqlsrvProcess;
using kelpo::testing::TempDir;

inline const std::string kAdminLogin = "x_tester\n";

class MsqlsrvTest : public ::testing::Test {
 protected:
  // `environment` holds NAME=value entries for the server.
  void start(std::vector<std::string> args = {}, const std::vector<std::string> &environment = {}) {
    args.push_back("--admin");
    args.push_back("tester");
    server_ = std::make_unique<MsqlsrvProcess>(MSQLSRV_PATH, dir_.path(), args, environment);
  }
  // An admin connection with database `db` created and selected.
  void openWithDatabase(WireClient &client, const std::string &db = "test") {
    ASSERT_TRUE(client.open(server_->port(), kAdminLogin));
    std::string created = client.request("7:" + db + "\n");
    ASSERT_TRUE(created.rfind("-1:", 0) != 0 || created.find("exists") != std::string::npos)
        << created;
    ASSERT_EQ(client.request("2:" + db + "\n"), "-100:\n");
  }
  void exec(WireClient &client, const std::string &sql, const std::string &status = "1\n") {
    Reply r = client.query(sql);
    ASSERT_FALSE(r.error) << sql.substr(0, 200) << ": " << r.message;
    EXPECT_EQ(r.status, status) << sql.substr(0, 200);
  }

  TempDir dir_{"msqlsrv-e2e"};
  std::unique_ptr<MsqlsrvProcess> server_;
};

}  // namespace msqlsrv_e2e
