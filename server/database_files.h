// Creating, dropping and listing the database files of the data directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace msqlsrv {

bool createDatabase(const std::string &dataDir, std::string_view name, std::string &error);
bool dropDatabase(const std::string &dataDir, std::string_view name, std::string &error);
std::vector<std::string> listDatabases(const std::string &dataDir);

}  // namespace msqlsrv
