/*
 * Builds the Kelpo.INI path in a fixed buffer, from a configured path or else from the program's
 * directory.
 */
#include "ini_path.h"

#include <cstring>

namespace kelpo::manager {

bool composeIniPath(const char *configured, const char *programName, char (&path)[kIniPathSize]) {
  if (configured != nullptr && *configured != '\0') {
    std::size_t length = std::strlen(configured);
    if (length >= kIniPathSize) return false;
    std::memcpy(path, configured, length + 1);
    return true;
  }
  if (programName == nullptr) return false;
  const char *slash = std::strrchr(programName, '/');
  // For "/usr/bin/kelpomgr" this is 9, keeping the slash, so the result is "/usr/bin/Kelpo.INI".
  std::size_t directoryLength = slash != nullptr ? static_cast<std::size_t>(slash - programName) + 1
                                                 : std::strlen(programName);
  // sizeof counts the file name's NUL, so directory, name and NUL together must fit.
  if (directoryLength + sizeof kIniFileName > kIniPathSize) return false;
  std::memcpy(path, programName, directoryLength);
  std::memcpy(path + directoryLength, kIniFileName, sizeof kIniFileName);
  return true;
}

}  // namespace kelpo::manager
