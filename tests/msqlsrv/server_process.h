// The built msqlsrv as a child process on a free port, with its own data
// directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace msqlsrv_e2e {

// A fresh temporary directory, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

class ServerProcess {
 public:
  // Starts msqlsrv on --port 0 and waits for its listening line.
  ServerProcess(const std::string &dataDir, std::vector<std::string> extraArgs = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  int port() const { return port_; }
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

}  // namespace msqlsrv_e2e
