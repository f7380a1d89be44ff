#include "database_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db_names.h"

namespace msqlsrv {
namespace {

bool badName(std::string_view name, std::string &error) {
  if (isValidDatabaseName(name)) return false;
  error = "Bad database name \"" + std::string(name.substr(0, 64)) + "\"";
  return true;
}

}  // namespace

bool createDatabase(const std::string &dataDir, std::string_view name, std::string &error) {
  if (badName(name, error)) return false;
  std::string path = databasePath(dataDir, name);
  // O_EXCL settles a race between two clients creating the same name.
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno == EEXIST
                ? "Database \"" + std::string(name) + "\" already exists"
                : "Can't create database \"" + std::string(name) + "\": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  sqlite3 *db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    error = "Can't create database \"" + std::string(name) +
            "\": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    ::unlink(path.c_str());
    return false;
  }
  sqlite3_close(db);
  return true;
}

bool dropDatabase(const std::string &dataDir, std::string_view name, std::string &error) {
  if (badName(name, error)) return false;
  std::string path = databasePath(dataDir, name);
  if (::unlink(path.c_str()) != 0) {
    error = errno == ENOENT
                ? "Unknown database \"" + std::string(name) + "\""
                : "Can't drop database \"" + std::string(name) + "\": " + std::strerror(errno);
    return false;
  }
  ::unlink((path + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
  ::unlink((path + "-journal").c_str());
  return true;
}

std::vector<std::string> listDatabases(const std::string &dataDir) {
  std::vector<std::string> names;
  if (DIR *dir = ::opendir(dataDir.c_str())) {
    while (const dirent *entry = ::readdir(dir)) {
      std::string name = databaseNameOfFile(entry->d_name);
      if (!name.empty()) names.push_back(std::move(name));
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace msqlsrv
