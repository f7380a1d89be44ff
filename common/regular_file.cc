/*
 * Reads a named file only when its open descriptor is a regular file within the size limit; type
 * and size come from fstat on the same descriptor that is then read, and FileDescriptor closes it
 * on every return. refused builds each failed result, with opened false only when open itself
 * failed.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "file_descriptor.h"

namespace kelpo {

namespace {

RegularFileRead refused(std::string reason, bool opened) {
  RegularFileRead read;
  read.reason = std::move(reason);
  read.opened = opened;
  return read;
}

std::string tooLargeText(std::size_t sizeLimit) {
  return "larger than " + std::to_string(sizeLimit) + " bytes";
}

}  // namespace

RegularFileRead readRegularFile(const char *path, std::size_t sizeLimit) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  // O_NOCTTY: a terminal named here must not become the controlling one.
  FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return refused(std::strerror(errno), false);
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return refused(std::strerror(errno), true);
  if (!S_ISREG(info.st_mode)) return refused(kNotRegularFileText, true);
  // st_size is signed, so it is widened before the comparison.
  if (static_cast<unsigned long long>(info.st_size) > sizeLimit)
    return refused(tooLargeText(sizeLimit), true);

  RegularFileRead read;
  read.opened = true;
  read.bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(std::strerror(errno), true);
    if (got == 0) break;
    // Checked again per chunk: with limit 4, a file stat'd at 4 bytes that reaches 5 while read is
    // refused, its bytes dropped.
    if (read.bytes.size() + static_cast<std::size_t>(got) > sizeLimit)
      return refused(tooLargeText(sizeLimit), true);
    read.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  read.ok = true;
  return read;
}

}  // namespace kelpo
