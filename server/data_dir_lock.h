// The lock that keeps a second msqlsrv off a data directory in use: two
// servers on the same files would each drop and create databases under the
// other's open connections.
#pragma once

#include <memory>
#include <string>

#include "status.h"

namespace msqlsrv {

// The lock file's name inside the data directory (not a database's name).
constexpr const char *kLockFileName = "msqlsrv.lock";

class DataDirLock {
 public:
  // Fails, naming the holder's process id, when another process holds it.
  static kelpo::StatusOr<std::unique_ptr<DataDirLock>> acquire(const std::string &dataDir);
  ~DataDirLock();
  DataDirLock(const DataDirLock &) = delete;
  DataDirLock &operator=(const DataDirLock &) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace msqlsrv
