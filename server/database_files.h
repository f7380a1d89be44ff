// Creating, dropping and listing the database files of the data directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace msqlsrv {

// Failures carry the message the client gets.
kelpo::Status createDatabase(const std::string &dataDir, std::string_view name);
kelpo::Status dropDatabase(const std::string &dataDir, std::string_view name);
std::vector<std::string> listDatabases(const std::string &dataDir);

}  // namespace msqlsrv
