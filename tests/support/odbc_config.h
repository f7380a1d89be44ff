// A private ODBC configuration for a test: odbcinst.ini and odbc.ini in a
// directory of the test's own, and the variables that make a driver manager
// read them and nothing under /etc or $HOME.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelpo::testing {

using IniKeys = std::vector<std::pair<std::string, std::string>>;

// One section of an .ini file: "[name]" and a "key = value" line per key.
std::string iniSection(const std::string &name, const IniKeys &keys);

enum class DriverManager { kUnixOdbc, kIodbc };

class OdbcConfig {
 public:
  // Writes both files, empty, into `directory` (which must exist).
  explicit OdbcConfig(std::string directory);

  const std::string &directory() const { return directory_; }
  std::string odbcinstIni() const { return directory_ + "/odbcinst.ini"; }
  std::string odbcIni() const { return directory_ + "/odbc.ini"; }

  // Replace the files' contents, e.g. with iniSection()s.
  void writeDrivers(const std::string &text) const;
  void writeDataSources(const std::string &text) const;

  // The NAME, value pairs that name this configuration: unixODBC takes the
  // directory of odbcinst.ini, iODBC the file itself.
  std::vector<std::pair<std::string, std::string>> variables(DriverManager manager) const;
  // Sets them in this process's environment, for a driver manager loaded
  // into the test itself; throws std::runtime_error when that fails.
  void applyToEnvironment(DriverManager manager = DriverManager::kUnixOdbc) const;

 private:
  std::string directory_;
};

}  // namespace kelpo::testing
