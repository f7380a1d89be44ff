// A private data source for tests of the bridge through the driver manager:
// msqlsrv on loopback with an empty database, and the 2.x driver registered
// in a private unixODBC configuration that this process's environment
// names. Set up once per test program, before its first ODBC call.
#ifndef KELPO_JAVA_JDK10_DATA_SOURCE_TEST_SUPPORT_H
#define KELPO_JAVA_JDK10_DATA_SOURCE_TEST_SUPPORT_H

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "msqlsrv_process.h"
#include "odbc_config.h"
#include "temp_dir.h"

namespace kelpo {
namespace jdk10 {
namespace testing {

// The data source name in the driver's user.database@host form: 32
// characters, the longest the bridge passes on.
constexpr const char *kDataSourceName = "kelpo_bridge_tester.jv@127.0.0.1";

namespace detail {

struct DataSource {
  kelpo::testing::TempDir dir{"kelpojav"};
  std::unique_ptr<kelpo::testing::MsqlsrvProcess> server;
};

inline void setEnv(const char *name, const std::string &value) {
  if (setenv(name, value.c_str(), 1) != 0) throw std::runtime_error("setenv failed");
}

}  // namespace detail

// Starts msqlsrv and writes the configuration on the first call; throws
// std::runtime_error when that fails. The server stops when the program ends.
inline void setUpDataSource() {
  static std::unique_ptr<detail::DataSource> source;
  if (source) return;
  auto made = std::make_unique<detail::DataSource>();
  const std::string data = made->dir.file("data");
  if (mkdir(data.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + data);
  // An empty file is an empty SQLite database: msqlsrv serves it as "jv".
  made->dir.write("data/jv.db", "");
  made->server = std::make_unique<kelpo::testing::MsqlsrvProcess>(MSQLSRV_PATH, data);

  detail::setEnv("KELPO_MSQL_CONF",
                 made->dir.write("msql.conf", "[general]\ntcp_port=" +
                                                  std::to_string(made->server->port()) + "\n"));
  kelpo::testing::OdbcConfig odbc(made->dir.path());
  odbc.writeDrivers(kelpo::testing::iniSection(
      "Kelpo mSQL 2.x", {{"Driver", KELPO_DRIVER_PATH}, {"Threading", "3"}}));
  odbc.writeDataSources(
      kelpo::testing::iniSection(kDataSourceName, {{"Driver", "Kelpo mSQL 2.x"}}));
  odbc.applyToEnvironment();
  detail::setEnv("HOME", made->dir.path());
  source = std::move(made);
}

}  // namespace testing
}  // namespace jdk10
}  // namespace kelpo

#endif  // KELPO_JAVA_JDK10_DATA_SOURCE_TEST_SUPPORT_H
