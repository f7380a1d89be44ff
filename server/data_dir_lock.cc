#include "data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace msqlsrv {

kelpo::StatusOr<std::unique_ptr<DataDirLock>> DataDirLock::acquire(const std::string &dataDir) {
  std::string path = dataDir + "/" + kLockFileName;
  // flock, not a lock by file existence: the kernel lets go of it when the
  // holder ends, however it ends, so a killed server leaves nothing stale.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return kelpo::Status::failure("cannot open the lock file " + path + ": " +
                                  std::strerror(errno));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    char holder[32] = {};
    ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
    std::string pid = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : "";
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return kelpo::Status::failure("data directory " + dataDir + " is in use by another msqlsrv" +
                                    (pid.empty() ? "" : " (process " + pid + ")"));
    }
    return kelpo::Status::failure("cannot lock " + path + ": " + std::strerror(error));
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The process id is only for the message of a refused second server.
  }
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace msqlsrv
