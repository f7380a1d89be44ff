#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelpo::testing {
namespace {

std::string readWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Moves `fd` onto `target`; the original is closed unless it already is it.
bool moveTo(int fd, int target) {
  if (fd < 0) return false;
  if (fd == target) return true;
  const bool moved = dup2(fd, target) == target;
  close(fd);
  return moved;
}

}  // namespace

ProgramRun runProgram(const std::string &program, const std::vector<std::string> &args,
                      const std::string &scratchDir, const std::string &stdinPath,
                      const std::string &stdoutPath) {
  const std::string inPath = stdinPath.empty() ? "/dev/null" : stdinPath;
  const std::string outPath = stdoutPath.empty() ? scratchDir + "/stdout" : stdoutPath;
  const std::string errPath = scratchDir + "/stderr";

  // Everything the child needs is built here: after fork it may only make
  // plain system calls, as the test may have other threads.
  std::vector<char *> argv{const_cast<char *>(program.c_str())};
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!moveTo(in, 0) || !moveTo(out, 1) || !moveTo(err, 2)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }

  ProgramRun run;
  if (child < 0) return run;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  // A device such as /dev/full is written to, not read back.
  std::error_code ignored;
  if (std::filesystem::is_regular_file(outPath, ignored)) run.out = readWhole(outPath);
  run.err = readWhole(errPath);
  return run;
}

}  // namespace kelpo::testing
