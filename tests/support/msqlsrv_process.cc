/*
 * Runs the msqlsrv binary as a child process and learns its port from the first line it writes to
 * standard output. The constructor builds argv and the environment before fork, points the child's
 * stdout at a pipe, reads one line within 20 s and parses it with parseListeningLine(). Once
 * reaped, pid_ becomes -1, which makes stop(), kill() and waitExit() do nothing. The destructor
 * calls stop().
 */
#include "msqlsrv_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kelpo::testing {

namespace {

// A whole number of digits only, or -1.
int parseNumber(const std::string &text) {
  // Inputs longer than 9 digits are rejected, so the value is at most 999,999,999 and fits in an
  // int. An empty input returns -1.
  if (text.empty() || text.size() > 9) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<ListeningLine> parseListeningLine(const std::string &line) {
  const std::string prefix = "msqlsrv: listening on ";
  const std::string levelPart = " (protocol level ";
  // rfind(prefix, 0) only matches the prefix at position 0.
  if (line.rfind(prefix, 0) != 0 || line.back() != ')') return std::nullopt;
  std::size_t levelAt = line.rfind(levelPart);
  if (levelAt == std::string::npos || levelAt < prefix.size()) return std::nullopt;
  std::size_t colon = line.rfind(':', levelAt);
  if (colon == std::string::npos || colon < prefix.size()) return std::nullopt;
  ListeningLine parsed;
  parsed.port = parseNumber(line.substr(colon + 1, levelAt - colon - 1));
  std::size_t levelStart = levelAt + levelPart.size();
  parsed.level = parseNumber(line.substr(levelStart, line.size() - 1 - levelStart));
  // Rejects -1 from non-digits as well as 0.
  if (parsed.port <= 0 || parsed.level <= 0) return std::nullopt;
  return parsed;
}

namespace {

// The test's environment with `overrides` (NAME=value) put in.
std::vector<std::string> environmentWith(const std::vector<std::string> &overrides) {
  std::vector<std::string> entries;
  for (char **e = environ; *e; ++e) {
    std::string entry = *e;
    // The name keeps its '=', so an override "PATH=..." replaces PATH but not an entry such as
    // PATHX.
    std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string &o : overrides) replaced = replaced || o.rfind(name, 0) == 0;
    if (!replaced) entries.push_back(entry);
  }
  // Overrides are appended after the inherited entries that survived, so each one replaces any
  // inherited entry of the same name.
  entries.insert(entries.end(), overrides.begin(), overrides.end());
  return entries;
}

}  // namespace

MsqlsrvProcess::MsqlsrvProcess(const std::string &msqlsrvPath, const std::string &dataDir,
                               std::vector<std::string> extraArgs,
                               const std::vector<std::string> &environment) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {msqlsrvPath, "--data-dir", dataDir, "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // Made before the fork: the child of a threaded test may not allocate.
  std::vector<std::string> env = environmentWith(environment);
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = ::fork();
  // In the child, standard output goes to the pipe and standard error stays inherited. If execve
  // fails, the child exits with code 127 and the parent then sees no listening line.
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The listening line, with a generous limit for a loaded machine.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char c;
  // Reads one byte at a time until a newline, end of file or the deadline. The 200 ms poll keeps
  // the deadline checked while the server is silent.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    if (::read(out[0], &c, 1) != 1 || c == '\n') break;
    line_ += c;
  }
  ::close(out[0]);
  std::optional<ListeningLine> listening = parseListeningLine(line_);
  if (!listening) {
    // A throwing constructor runs no destructor, so the child is stopped here before the exception
    // leaves.
    stop();
    throw std::runtime_error("msqlsrv did not start: " + line_);
  }
  port_ = listening->port;
}

MsqlsrvProcess::~MsqlsrvProcess() { stop(); }

int MsqlsrvProcess::waitExit(int ms) {
  if (pid_ <= 0) return -1;
  // Polls every 10 ms. Death by a signal returns -1, like a timeout, but it still reaps the child
  // and clears pid_.
  for (int waited = 0; waited <= ms; waited += 10) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void MsqlsrvProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int MsqlsrvProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  // If the child has not exited within 20 s of SIGTERM, it is killed, reaped, and -1 is returned.
  int status = waitExit(20000);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  return status;
}

}  // namespace kelpo::testing
