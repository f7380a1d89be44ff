// Whole files as bytes, for the configuration file: read in one piece, and
// replaced so that a reader never meets half a file.
#pragma once

#include <string>
#include <string_view>

namespace kelpo::manager {

// The bytes of the file at `path`; false when it cannot be opened. A read
// error ends the file where it happens.
bool readFileBytes(const char *path, std::string &bytes);

// Makes `bytes` the content of `path`: written to a new file in the same
// directory and renamed over the old one, which keeps its mode. A symbolic
// link stays and its target is replaced. False, with the old file as it was,
// when any step fails. A file the user may not write is not replaced. In a
// directory where no new file may be made, a file the user may write is
// written over in place, once the room for the new bytes is had.
bool replaceFileBytes(const char *path, std::string_view bytes);

}  // namespace kelpo::manager
