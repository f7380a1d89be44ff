// The file dialog's model: which directory it shows, what lies in it, and
// what a name typed or chosen means. Path logic is pure; listDirectory reads.
#pragma once

#include <string>
#include <vector>

namespace kelpo::pm {

struct FileEntry {
  std::string name;
  bool directory = false;
};

// ".." first (except at "/"), then directories, then files, each by name.
std::vector<FileEntry> sortEntries(std::vector<FileEntry> entries, bool atRoot);
// The entries of `directory` without "." and "..", unsorted; empty when it
// cannot be read.
std::vector<FileEntry> listDirectory(const std::string &directory);

bool isDirectoryPath(const std::string &path);

// `name` against `directory`: absolute names stand alone, ".." goes up.
std::string resolvePath(const std::string &directory, const std::string &name);

// Splits the starting file name into the directory to show and the name for
// the name field; a start without a directory part is taken in `current`.
struct BrowseStart {
  std::string directory;
  std::string name;
};
BrowseStart browseStart(const std::string &start, const std::string &current);

}  // namespace kelpo::pm
