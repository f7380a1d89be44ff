#include "driver_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pm.h"

namespace kelpo::manager {
namespace {

constexpr double kDefaultTimeLimitSeconds = 10;
constexpr int kPollMilliseconds = 50;
// The child's status when it ends by exit() inside the library: the status
// the library gave went to the pipe.
constexpr int kExitedInLibrary = 120;

using Clock = std::chrono::steady_clock;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int childAnswerFd = -1;

// A library that calls exit() must not run kelpomgr's exit handlers in the
// child (they would give the terminal back under the parent's dialogs):
// registered before the library is loaded, this runs before them and ends
// the child at once, telling the parent the status.
void onChildExit(int status, void *) {
  (void)writeAll(childAnswerFd, answerRecord(AnswerKind::kExitStatus, std::to_string(status)));
  ::_exit(kExitedInLibrary);
}

[[noreturn]] void runChild(pid_t parent, int fd, const std::function<void(ChildChannel &)> &work) {
  // Ctrl-C and termination end the child plainly, without the terminal
  // handling the parent installed.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // Nor does it outlive kelpomgr.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(kExitedInLibrary);
  childAnswerFd = fd;
  ::on_exit(onChildExit, nullptr);
  ChildChannel channel(fd);
  work(channel);
  channel.send(AnswerKind::kEnd);
  ::_exit(0);
}

// Reads what the child sends until it ends, is stopped, or sends too much.
class ChildWatch {
 public:
  ChildWatch(pid_t pid, int fd, ChildOutcome &outcome) : pid_(pid), fd_(fd), outcome_(outcome) {}

  // The child's wait status.
  int wait() {
    const double limit = driverTimeLimitSeconds();
    double busySeconds = 0;
    Clock::time_point last = Clock::now();
    bool open = true;
    for (;;) {
      // After the end of the pipe only the child's end is waited for.
      pollfd ready{fd_, POLLIN, 0};
      const int polled = ::poll(&ready, open ? 1 : 0, kPollMilliseconds);
      const Clock::time_point now = Clock::now();
      // A dialog waiting for the user is not the library hanging.
      if (!KelpoPmUserWaits()) busySeconds += std::chrono::duration<double>(now - last).count();
      last = now;
      if (polled > 0) open = readSome();
      if (outcome_.bytes.size() > kMaxAnswerBytes) {
        tooLong_ = true;
        return stop();
      }
      if (busySeconds >= limit) {
        timedOut_ = true;
        return stop();
      }
      int status = 0;
      // A child that has ended, even one whose pipe a grandchild still holds.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        while (open && pollNow() && readSome()) {
        }
        return status;
      }
    }
  }
  bool timedOut() const { return timedOut_; }
  bool tooLong() const { return tooLong_; }

 private:
  bool pollNow() {
    pollfd ready{fd_, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
  }
  // False at the end of the pipe.
  bool readSome() {
    char buffer[65536];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    outcome_.bytes.append(buffer, static_cast<std::size_t>(got));
    return got > 0;
  }
  int stop() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  pid_t pid_;
  int fd_;
  ChildOutcome &outcome_;
  bool timedOut_ = false;
  bool tooLong_ = false;
};

// Ctrl-C while a child runs stops the child alone.
class IgnoredInterrupt {
 public:
  IgnoredInterrupt() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previous_);
  }
  ~IgnoredInterrupt() { ::sigaction(SIGINT, &previous_, nullptr); }
  IgnoredInterrupt(const IgnoredInterrupt &) = delete;
  IgnoredInterrupt &operator=(const IgnoredInterrupt &) = delete;

 private:
  struct sigaction previous_;
};

// Sorts what came back into the outcome's ending.
void judge(ChildOutcome &outcome, int status, const ChildWatch &watch) {
  using Ending = ChildOutcome::Ending;
  std::vector<AnswerRecord> records;
  const bool parsed = parseAnswerRecords(outcome.bytes, records);
  bool ended = false;
  for (const AnswerRecord &record : records) {
    if (record.kind == AnswerKind::kStep) outcome.step = record.payload;
    if (record.kind == AnswerKind::kEnd) ended = true;
    if (record.kind == AnswerKind::kOverflow) outcome.ending = Ending::kOverflow;
    if (record.kind == AnswerKind::kExitStatus) {
      outcome.ending = Ending::kExited;
      outcome.exitStatus = std::atoi(std::string(record.payload).c_str());
    }
  }
  if (watch.timedOut()) {
    outcome.ending = Ending::kTimedOut;
  } else if (watch.tooLong()) {
    outcome.ending = Ending::kUnreadable;
  } else if (WIFSIGNALED(status)) {
    // Also when it died half-way through a record.
    outcome.signal = WTERMSIG(status);
    outcome.ending = outcome.signal == SIGINT ? Ending::kInterrupted : Ending::kCrashed;
  } else if (!parsed) {
    outcome.ending = Ending::kUnreadable;
  } else if (outcome.ending == Ending::kExited || outcome.ending == Ending::kOverflow) {
    // as the child said
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && ended) {
    outcome.ending = Ending::kAnswered;
  } else {
    outcome.ending = Ending::kExited;
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
}

}  // namespace

void ChildChannel::send(AnswerKind kind, std::string_view payload) {
  (void)writeAll(fd_, answerRecord(kind, payload));
}

double driverTimeLimitSeconds() {
  const char *setting = std::getenv("KELPOMGR_DRIVER_TIMEOUT");
  if (setting == nullptr || *setting == '\0') return kDefaultTimeLimitSeconds;
  char *end = nullptr;
  const double seconds = std::strtod(setting, &end);
  return *end == '\0' && seconds > 0 && seconds <= 86400 ? seconds : kDefaultTimeLimitSeconds;
}

ChildOutcome runInChild(const std::function<void(ChildChannel &)> &work) {
  ChildOutcome outcome;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  // What the parent has buffered must not be written twice.
  std::fflush(nullptr);
  IgnoredInterrupt interrupt;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    runChild(parent, fds[1], work);
  }
  ::close(fds[1]);
  if (pid < 0) {
    outcome.error = std::strerror(errno);
    ::close(fds[0]);
    return outcome;
  }
  ChildWatch watch(pid, fds[0], outcome);
  const int status = watch.wait();
  ::close(fds[0]);
  judge(outcome, status, watch);
  // The child may have drawn its dialogs on the terminal.
  KelpoPmChildEnded();
  return outcome;
}

std::string describeFailure(const ChildOutcome &outcome, const char *during) {
  using Ending = ChildOutcome::Ending;
  std::string where = outcome.step.empty() ? "" : " " + outcome.step;
  std::string what;
  switch (outcome.ending) {
    case Ending::kAnswered: return {};
    case Ending::kCrashed:
      what = "crashed (signal " + std::to_string(outcome.signal) + ", " +
             strsignal(outcome.signal) + ")";
      break;
    case Ending::kExited:
      what = "ended its process (exit status " + std::to_string(outcome.exitStatus) + ")";
      break;
    case Ending::kTimedOut: {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", driverTimeLimitSeconds());
      what = std::string("did not finish within ") + seconds + " seconds and was stopped";
      break;
    }
    case Ending::kInterrupted: what = "was interrupted (Ctrl-C)"; break;
    case Ending::kUnreadable: what = "gave an answer that cannot be read"; break;
    case Ending::kOverflow: what = "damaged the records it was given"; break;
    case Ending::kNotStarted:
      return std::string("Could not start a process for the driver library (") + outcome.error +
             ") during " + during + "; nothing was changed";
  }
  return "The driver library " + what + where + " during " + during + "; nothing was changed";
}

}  // namespace kelpo::manager
