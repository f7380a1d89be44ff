// The listener: accepts clients and serves each on its own thread.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "connection.h"
#include "data_dir_lock.h"
#include "options.h"
#include "status.h"

namespace msqlsrv {

// Starts the thread that serves one connection; throws std::system_error
// when no thread is to be had, as std::thread does.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

class Server {
 public:
  explicit Server(const Options &options, ThreadStarter startThread = nullptr);
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Locks the data directory, binds and listens.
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
    Admission admission = Admission::Regular;
    std::thread thread;
    std::atomic<bool> done{false};
    ReadDeadline deadline{0};
  };
  void reapFinished(bool all);
  void serve(int fd);
  // Whether a client past the connection limit may try the slot kept for
  // an administrator: one who may administer from where it is.
  bool mayTakeKeptSlot(int fd) const;
  // Waits up to `ms`; false when stop() came meanwhile.
  bool pause(int ms);

  ServerContext context_;
  ThreadStarter startThread_;
  int maxConnections_;
  std::atomic<int> regularConnections_{0};
  std::atomic<bool> keptSlotTaken_{false};
  std::unique_ptr<DataDirLock> lock_;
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
