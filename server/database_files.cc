/*
 * Turns database names into files in the data directory: createDatabase makes a new SQLite file in
 * WAL mode, dropDatabase unlinks it with its side files, and listDatabases reads names back from
 * the directory's entries. Each either checks the name through db_names or keeps only names that
 * map back, so paths stay inside the directory, and a failure carries the message the client gets.
 */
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

kelpo::Status createDatabase(const std::string &dataDir, std::string_view name) {
  if (kelpo::Status valid = checkDatabaseName(name); !valid.ok()) return valid;
  std::string path = databasePath(dataDir, name);
  // O_EXCL settles a race between two clients creating the same name.
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    return kelpo::Status::failure(errno == EEXIST
                                      ? "Database \"" + std::string(name) + "\" already exists"
                                      : "Can't create database \"" + std::string(name) +
                                            "\": " + std::strerror(errno));
  }
  ::close(fd);
  sqlite3 *db = nullptr;
  // There is no SQLITE_OPEN_CREATE because the file was just made and already exists; the WAL
  // journal mode set next is stored in the file, so it holds for every later open.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    kelpo::Status failed =
        kelpo::Status::failure("Can't create database \"" + std::string(name) +
                               "\": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    // db is null here only when SQLite could not allocate it, and sqlite3_close accepts null; the
    // empty file is unlinked so that a later create of the name is not refused as already
    // existing.
    sqlite3_close(db);
    ::unlink(path.c_str());
    return failed;
  }
  sqlite3_close(db);
  return kelpo::Status::success();
}

kelpo::Status dropDatabase(const std::string &dataDir, std::string_view name) {
  if (kelpo::Status valid = checkDatabaseName(name); !valid.ok()) return valid;
  std::string path = databasePath(dataDir, name);
  // Only the main file's absence means an unknown database; the -wal, -shm and -journal files may
  // not exist, so their unlink results are ignored.
  if (::unlink(path.c_str()) != 0) {
    return kelpo::Status::failure(errno == ENOENT ? "Unknown database \"" + std::string(name) + "\""
                                                  : "Can't drop database \"" + std::string(name) +
                                                        "\": " + std::strerror(errno));
  }
  ::unlink((path + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
  ::unlink((path + "-journal").c_str());
  return kelpo::Status::success();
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
  // readdir returns entries in no set order, so the names are sorted; an unreadable directory
  // gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace msqlsrv
