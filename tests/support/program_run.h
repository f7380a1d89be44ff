// Runs a built program to completion with its standard streams on files, for
// tests that check what a tool prints and how it exits.
#pragma once

#include <string>
#include <vector>

namespace kelpo::testing {

struct ProgramRun {
  int exitCode = -1;  // -1 when it could not be started or did not exit normally
  std::string out;    // empty when standard output went to something not a file
  std::string err;
};

// Runs `program` with `args`. Its standard input is `stdinPath` (or
// /dev/null), its standard output `stdoutPath` (or a file in `scratchDir`);
// standard error goes to a file in `scratchDir`. Waits for it to end.
ProgramRun runProgram(const std::string &program, const std::vector<std::string> &args,
                      const std::string &scratchDir, const std::string &stdinPath = "",
                      const std::string &stdoutPath = "");

}  // namespace kelpo::testing
