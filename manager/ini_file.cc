#include "ini_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "dos.h"
#include "file_bytes.h"
#include "ini_path.h"
#include "ini_text.h"

namespace kelpo::manager {

const char *QueryIniPath() {
  static char path[kIniPathSize];
  const char *configured = std::getenv("KELPO_INI");
  // One byte more than the longest name, to tell a cut name from a whole one.
  char programName[PATH_MAX + 1];
  const char *program = nullptr;
  if ((configured == nullptr || *configured == '\0') &&
      kelpo::dos::queryProgramName(programName, sizeof programName) &&
      std::strlen(programName) < sizeof programName - 1) {
    program = programName;
  }
  return composeIniPath(configured, program, path) ? path : nullptr;
}

DrvEntry *LoadIniFile(LongTexts *longTexts) {
  const char *path = QueryIniPath();
  if (path == nullptr) return nullptr;
  try {
    std::string bytes;
    std::string refusal;
    if (!readFileBytes(path, bytes, refusal)) {
      // Said before the question whether to make a new file.
      if (!refusal.empty())
        std::fprintf(stderr, "kelpomgr: Kelpo.INI %s: %s\n", path, refusal.c_str());
      return nullptr;
    }
    return readIniText(bytes, DrvRecordSource(), longTexts);
  } catch (const std::bad_alloc &) {
    return nullptr;  // out of memory before the first record
  }
}

int SaveIniFile(DrvEntry *list, const LongTexts *longTexts) {
  const char *path = QueryIniPath();
  if (path == nullptr) return -1;
  try {
    if (!replaceFileBytes(path, formatIniText(list, longTexts))) return -1;
  } catch (const std::bad_alloc &) {
    return -1;
  }
  freeDrvEntries(list);
  return 0;
}

}  // namespace kelpo::manager
