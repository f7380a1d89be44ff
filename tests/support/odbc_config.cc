/*
 * Writes a private odbcinst.ini and odbc.ini into a given directory and says which environment
 * variables point a driver manager at them. The constructor empties both files first, so later
 * writeDrivers() or writeDataSources() calls replace their contents. applyToEnvironment() sets the
 * pairs from variables() in the current process.
 */
#include "odbc_config.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kelpo::testing {
namespace {

void writeFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Checking the flush catches both an open failure and a failed write.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::string iniSection(const std::string &name, const IniKeys &keys) {
  std::string text = "[" + name + "]\n";
  for (const auto &[key, value] : keys) text += key + " = " + value + "\n";
  return text;
}

OdbcConfig::OdbcConfig(std::string directory) : directory_(std::move(directory)) {
  writeDrivers("");
  writeDataSources("");
}

void OdbcConfig::writeDrivers(const std::string &text) const { writeFile(odbcinstIni(), text); }

void OdbcConfig::writeDataSources(const std::string &text) const { writeFile(odbcIni(), text); }

std::vector<std::pair<std::string, std::string>> OdbcConfig::variables(
    DriverManager manager) const {
  // iODBC is given both file paths. unixODBC gets the directory for odbcinst.ini plus the odbc.ini
  // path.
  if (manager == DriverManager::kIodbc)
    return {{"ODBCINI", odbcIni()}, {"ODBCINSTINI", odbcinstIni()}};
  return {{"ODBCSYSINI", directory_}, {"ODBCINI", odbcIni()}};
}

void OdbcConfig::applyToEnvironment(DriverManager manager) const {
  for (const auto &[name, value] : variables(manager)) {
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
      throw std::runtime_error("cannot set " + name);
    }
  }
}

}  // namespace kelpo::testing
