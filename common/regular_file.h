// Reading a whole file whose name the user gave (often through the
// environment) without trusting what it names: a FIFO, a device or a
// directory would block the open or never end the read, so only a regular
// file of bounded size is read.
#pragma once

#include <cstddef>
#include <string>

namespace kelpo {

// The reason given for a FIFO, a device, a directory or a socket.
constexpr char kNotRegularFileText[] = "not a regular file";

struct RegularFileRead {
  bool ok = false;
  std::string bytes;  // the file's content, when ok
  // Why not, when not ok: the system's description, kNotRegularFileText or
  // "larger than N bytes".
  std::string reason;
  // The name was there and could be opened: whatever it names exists.
  bool opened = false;
};

// Opens `path` without blocking, checks on the open descriptor that it is a
// regular file of at most `sizeLimit` bytes, and reads it whole. A file that
// grows past the limit while it is read is refused as well.
RegularFileRead readRegularFile(const char *path, std::size_t sizeLimit);

}  // namespace kelpo
