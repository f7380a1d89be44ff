// Database names and the files that hold them.
#pragma once

#include <string>
#include <string_view>

namespace msqlsrv {

// A database name is a plain identifier (letters, digits, underscore, at most
// 63 characters), so it can never name a path outside the data directory.
bool isValidDatabaseName(std::string_view name);

// "<dir>/<name>.db"; only for valid names.
std::string databasePath(const std::string &dataDir, std::string_view name);

// The database name of a file name in the data directory, or "" if the file
// is not a database.
std::string databaseNameOfFile(std::string_view fileName);

}  // namespace msqlsrv
