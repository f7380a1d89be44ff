// Database names and the files that hold them.
#pragma once

#include <string>
#include <string_view>

#include "status.h"

namespace msqlsrv {

constexpr std::size_t kLongestDatabaseName = 63;
// A name quoted in an error message is cut to this length: the client gets
// the gist, not whatever it sent.
constexpr std::size_t kLongestQuotedName = 64;

// A database name is a plain identifier (letters, digits, underscore, at most
// kLongestDatabaseName characters), so it can never name a path outside the
// data directory.
bool isValidDatabaseName(std::string_view name);
// isValidDatabaseName, failing with the message the client gets.
kelpo::Status checkDatabaseName(std::string_view name);

// "<dir>/<name>.db"; only for valid names.
std::string databasePath(const std::string &dataDir, std::string_view name);

// The database name of a file name in the data directory, or "" if the file
// is not a database.
std::string databaseNameOfFile(std::string_view fileName);

}  // namespace msqlsrv
