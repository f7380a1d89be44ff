#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "file_descriptor.h"
#include "regular_file.h"

namespace kelpo::manager {
namespace {

// A new file that goes away again unless it is kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile &) = delete;
  TemporaryFile &operator=(const TemporaryFile &) = delete;

  const char *path() const { return path_.c_str(); }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The mode a file created by open(..., 0666) would get.
mode_t newFileMode() {
  // umask can only be read by setting it; nothing else runs meanwhile.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file to replace: a link's target, so that the link stays.
std::string replacedPath(const char *path) {
  struct stat info;
  if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
    char target[PATH_MAX];
    if (::realpath(path, target) != nullptr) return target;
  }
  return path;
}

// Writes over the file where it is: for a file the user may write in a
// directory where no new file can be made. The room for the new bytes is
// taken before a byte is written, so that a full disk leaves the old file
// as it was.
bool overwriteFileBytes(const char *path, std::string_view bytes) {
  FileDescriptor file(::open(path, O_WRONLY | O_CLOEXEC));
  struct stat old;
  if (file.get() < 0 || ::fstat(file.get(), &old) != 0) return false;
  const auto size = static_cast<off_t>(bytes.size());
  if (size > old.st_size && ::posix_fallocate(file.get(), 0, size) != 0) {
    (void)::ftruncate(file.get(), old.st_size);
    return false;
  }
  return writeAll(file.get(), bytes) && ::ftruncate(file.get(), size) == 0 &&
         ::fsync(file.get()) == 0 && file.close();
}

// A file that exists and that the user may not write is kept: its mode
// says so, even where the directory would let a new file take its place.
bool writeRefused(const std::string &path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

}  // namespace

bool readFileBytes(const char *path, std::string &bytes, std::string &refusal) {
  kelpo::RegularFileRead file = kelpo::readRegularFile(path, kIniFileSizeLimit);
  refusal = file.opened && !file.ok ? file.reason : std::string();
  bytes = std::move(file.bytes);
  return file.ok;
}

bool replaceFileBytes(const char *path, std::string_view bytes) {
  std::string target = replacedPath(path);
  struct stat old;
  const bool existed = ::stat(target.c_str(), &old) == 0;
  // Run as root, a rename would put a file in place of /dev/zero.
  if (existed && !S_ISREG(old.st_mode)) return false;
  if (writeRefused(target)) return false;
  std::vector<char> pattern(target.begin(), target.end());
  static constexpr char kSuffix[] = ".XXXXXX";
  pattern.insert(pattern.end(), kSuffix, kSuffix + sizeof kSuffix);
  FileDescriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (file.get() < 0) return errno == EACCES && overwriteFileBytes(target.c_str(), bytes);
  TemporaryFile temporary(pattern.data());

  if (existed) {
    // Best effort: only the owner or root may hand a file on.
    (void)::fchown(file.get(), old.st_uid, old.st_gid);
    if (::fchmod(file.get(), old.st_mode & 07777) != 0) return false;
  } else if (::fchmod(file.get(), newFileMode()) != 0) {
    return false;
  }
  if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close()) return false;
  if (::rename(temporary.path(), target.c_str()) != 0) return false;
  temporary.keep();
  return true;
}

}  // namespace kelpo::manager
