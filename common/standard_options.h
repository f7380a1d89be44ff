// --help and --version, which every program of the package answers on
// standard output with exit status 0 before it looks at anything else, so
// that asking a program how to call it never starts its work (nor makes a
// file named "--help").
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "kelpo_version.h"

namespace kelpo {

enum class StandardOption { kNone, kHelp, kVersion };

// The first --help or --version among argv[1..argc), up to a "--" that ends
// the options; kNone when neither is there.
inline StandardOption findStandardOption(int argc, const char *const argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0) return StandardOption::kHelp;
    if (std::strcmp(argv[i], "--version") == 0) return StandardOption::kVersion;
  }
  return StandardOption::kNone;
}

// "<program> (Kelpo) 1.00.5\n"
inline std::string versionLine(const char *program) {
  return std::string(program) + " (Kelpo) " KELPO_VERSION_TEXT "\n";
}

// Prints the usage or the version line on standard output when the command
// line asks for either, and returns the exit status (0) the program is to end
// with; nothing when it asks for neither.
inline std::optional<int> answerStandardOption(int argc, const char *const argv[],
                                               const char *program, const std::string &usage) {
  switch (findStandardOption(argc, argv)) {
    case StandardOption::kHelp: std::fputs(usage.c_str(), stdout); return 0;
    case StandardOption::kVersion: std::fputs(versionLine(program).c_str(), stdout); return 0;
    case StandardOption::kNone: break;
  }
  return std::nullopt;
}

}  // namespace kelpo
