// Whole files as bytes, for the configuration file: read in one piece, and
// replaced so that a reader never meets half a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelpo::manager {

// A Kelpo.INI holds a few keys per configured driver; 16 MB is far beyond
// any real one and keeps a mistaken name from being read whole.
constexpr std::size_t kIniFileSizeLimit = 16 * 1024 * 1024;

// The bytes of the file at `path`; false when it cannot be opened or read,
// or is no regular file of at most kIniFileSizeLimit bytes (a FIFO would
// block the open, a device never end the read). `refusal` then says why a
// file that is there was not read, and stays empty for one that is not.
bool readFileBytes(const char *path, std::string &bytes, std::string &refusal);

// Makes `bytes` the content of `path`: written to a new file in the same
// directory and renamed over the old one, which keeps its mode. A symbolic
// link stays and its target is replaced. False, with the old file as it was,
// when any step fails. Only a regular file is replaced: a device, a FIFO or
// a directory of that name is left alone, and so is a file the user may not
// write. In a directory where no new file may be made, a file the user may
// write is written over in place, once the room for the new bytes is had.
bool replaceFileBytes(const char *path, std::string_view bytes);

}  // namespace kelpo::manager
