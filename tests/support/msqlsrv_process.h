// The built msqlsrv as a child process of a test: started on a free port
// (--port 0) with the data directory it is given, its port read from the
// line it prints once it listens. Its standard error stays the test's, so
// what it says on a failure shows in the test's output.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kelpo::testing {

// What msqlsrv's listening line says, e.g.
// "msqlsrv: listening on 127.0.0.1:40123 (protocol level 22)".
struct ListeningLine {
  int port = 0;
  int level = 0;
};

// Nothing when `line` is not a listening line.
std::optional<ListeningLine> parseListeningLine(const std::string &line);

class MsqlsrvProcess {
 public:
  // Starts `msqlsrvPath` and waits for its listening line; throws
  // std::runtime_error when none comes. `environment` holds NAME=value
  // entries set for the server on top of the test's own.
  MsqlsrvProcess(const std::string &msqlsrvPath, const std::string &dataDir,
                 std::vector<std::string> extraArgs = {},
                 const std::vector<std::string> &environment = {});
  ~MsqlsrvProcess();
  MsqlsrvProcess(const MsqlsrvProcess &) = delete;
  MsqlsrvProcess &operator=(const MsqlsrvProcess &) = delete;

  int port() const { return port_; }
  // The server's process id while it runs (for resource limits and CPU use).
  pid_t pid() const { return pid_; }
  const std::string &listeningLine() const { return line_; }
  // Sends SIGTERM and returns the exit status (or -1).
  int stop();
  // Ends the process with SIGKILL, as a crash would.
  void kill();
  // Waits up to `ms` for the process to end by itself; its status, or -1.
  int waitExit(int ms);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string line_;
};

}  // namespace kelpo::testing
