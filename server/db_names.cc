/*
 * Maps database names to files and back: a valid name is a short ASCII identifier, its file is
 * that name plus .db in the data directory, and only file names that map back to a valid name
 * count as databases.
 */
#include "db_names.h"

namespace msqlsrv {
namespace {
constexpr std::string_view kSuffix = ".db";
}

bool isValidDatabaseName(std::string_view name) {
  if (name.empty() || name.size() > kLongestDatabaseName) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

kelpo::Status checkDatabaseName(std::string_view name) {
  if (isValidDatabaseName(name)) return kelpo::Status::success();
  return kelpo::Status::failure("Bad database name \"" +
                                std::string(name.substr(0, kLongestQuotedName)) + "\"");
}

std::string databasePath(const std::string &dataDir, std::string_view name) {
  std::string path = dataDir;
  // An empty dataDir becomes "/", so the path then lands at the root.
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name.data(), name.size());
  path += kSuffix;
  return path;
}

std::string databaseNameOfFile(std::string_view fileName) {
  // The name before the suffix must be non-empty, so ".db" alone gives "".
  if (fileName.size() <= kSuffix.size()) return {};
  if (fileName.substr(fileName.size() - kSuffix.size()) != kSuffix) return {};
  std::string_view name = fileName.substr(0, fileName.size() - kSuffix.size());
  return isValidDatabaseName(name) ? std::string(name) : std::string();
}

}  // namespace msqlsrv
