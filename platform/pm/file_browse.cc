/*
 * Path handling and directory reading for the file dialog. listDirectory reads names with POSIX
 * opendir and readdir, skips "." and "..", and marks each entry by a stat on the path resolvePath
 * builds. sortEntries orders what it finds. browseStart splits the starting name into a directory
 * and a name, resolving a relative directory against the current one.
 */
#include "file_browse.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace kelpo::pm {
namespace {

std::string parentOf(const std::string &directory) {
  std::size_t slash = directory.find_last_of('/');
  // Both "/a" and a path with no slash go up to "/".
  if (slash == std::string::npos || slash == 0) return "/";
  return directory.substr(0, slash);
}

}  // namespace

bool isDirectoryPath(const std::string &path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<FileEntry> sortEntries(std::vector<FileEntry> entries, bool atRoot) {
  std::sort(entries.begin(), entries.end(), [](const FileEntry &a, const FileEntry &b) {
    // Directories come before files; names compare bytewise, so the order is case-sensitive.
    if (a.directory != b.directory) return a.directory;
    return a.name < b.name;
  });
  if (!atRoot) entries.insert(entries.begin(), FileEntry{"..", true});
  return entries;
}

std::vector<FileEntry> listDirectory(const std::string &directory) {
  std::vector<FileEntry> entries;
  // closedir runs on every return path once the directory is open.
  std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return entries;
  while (const dirent *entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // stat follows symbolic links, so a link to a directory is listed as one.
    entries.push_back({name, isDirectoryPath(resolvePath(directory, name))});
  }
  return entries;
}

std::string resolvePath(const std::string &directory, const std::string &name) {
  if (!name.empty() && name.front() == '/') return name;
  if (name == "..") return parentOf(directory);
  // An empty directory gives the name alone.
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

BrowseStart browseStart(const std::string &start, const std::string &current) {
  std::size_t slash = start.find_last_of('/');
  if (slash == std::string::npos) return {current, start};
  std::string directory = slash == 0 ? "/" : start.substr(0, slash);
  // For example, start "docs/a.txt" with current "/home" gives directory "/home/docs" and name
  // "a.txt"; start "/x" gives "/" and "x".
  if (directory.front() != '/') directory = resolvePath(current, directory);
  return {directory, start.substr(slash + 1)};
}

}  // namespace kelpo::pm
