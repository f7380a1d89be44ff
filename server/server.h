// The listener: accepts clients and serves each on its own thread.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "connection.h"
#include "options.h"
#include "status.h"

namespace msqlsrv {

class Server {
 public:
  explicit Server(const Options &options);
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Binds and listens.
  kelpo::Status listen();
  int port() const { return port_; }
  const std::string &address() const { return address_; }
  int level() const { return context_.level; }

  // Serves until stop() is called; then ends every connection and returns.
  void run();
  // Safe to call from a signal handler and from any thread.
  void stop();

 private:
  struct Worker {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void reapFinished(bool all);

  ServerContext context_;
  std::string address_;
  int requestedPort_;
  int port_ = 0;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::mutex workersMutex_;
  std::list<Worker> workers_;
};

}  // namespace msqlsrv
