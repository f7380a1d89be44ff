/*
 * Runs the built msqlsrv as a forked child on a free port, in a directory that mkdtemp creates and
 * remove_all deletes. The constructor reads the child's stdout up to its first newline and takes
 * the port from the text after the last colon. pid_ becomes -1 once the child is reaped, so stop,
 * kill, waitExit and the destructor may run in any order, and more than once.
 */
#include "server_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace msqlsrv_e2e {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "msqlsrv-e2e-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ServerProcess::ServerProcess(const std::string &dataDir, std::vector<std::string> extraArgs) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {MSQLSRV_PATH, "--data-dir", dataDir, "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The listening line, with a generous limit for a loaded machine.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char c;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // The 200 ms poll lets the deadline be checked while the child is silent; end-of-file or a
    // read error also ends the line.
    if (::poll(&p, 1, 200) <= 0) continue;
    if (::read(out[0], &c, 1) != 1 || c == '\n') break;
    line_ += c;
  }
  ::close(out[0]);
  std::size_t colon = line_.rfind(':');
  // A line ending in ":43211" gives port 43211; no colon or no digits leaves the port at 0, and
  // the child is stopped before the throw.
  if (colon != std::string::npos) port_ = std::atoi(line_.c_str() + colon + 1);
  if (port_ <= 0) {
    stop();
    throw std::runtime_error("msqlsrv did not start: " + line_);
  }
}

ServerProcess::~ServerProcess() { stop(); }

int ServerProcess::waitExit(int ms) {
  if (pid_ <= 0) return -1;
  for (int waited = 0; waited <= ms; waited += 10) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A child ended by a signal also reports -1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void ServerProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int ServerProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  // If SIGTERM has not ended the child within 20 s, the SIGKILL below does, and -1 is returned.
  int status = waitExit(20000);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  return status;
}

}  // namespace msqlsrv_e2e
