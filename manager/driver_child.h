// A driver library runs in a child process for the span of one probe or one
// advanced setup, so that a library that crashes, hangs, ends the process or
// corrupts memory costs the child, never kelpomgr and the user's list. The
// child is a fork: it shares the terminal and the dialog session (a driver's
// own dialog shows as before) and hands its answer back over a pipe.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "child_answer.h"

namespace kelpo::manager {

// The child's end of the pipe.
class ChildChannel {
 public:
  explicit ChildChannel(int fd) : fd_(fd) {}
  // Says where the child is, for the user's message if it goes no further.
  void step(std::string_view where) { send(AnswerKind::kStep, where); }
  void send(AnswerKind kind, std::string_view payload = {});

 private:
  int fd_;
};

struct ChildOutcome {
  enum class Ending {
    kAnswered,     // the work ran to its end; records() hold the answer
    kCrashed,      // killed by `signal`
    kExited,       // the library ended the process with `exitStatus`
    kTimedOut,     // busy longer than the time limit, and stopped
    kInterrupted,  // the user pressed Ctrl-C
    kUnreadable,   // an answer that cannot be parsed, or too long
    kOverflow,     // the library wrote past what it was given
    kNotStarted,   // no child could be made; `error` says why
  };
  Ending ending = Ending::kNotStarted;
  int signal = 0;
  int exitStatus = 0;
  std::string step;   // where the child was last
  std::string bytes;  // what the child sent
  std::string error;

  // The records of `bytes`, as views into it.
  std::vector<AnswerRecord> records() const {
    std::vector<AnswerRecord> parsed;
    (void)parseAnswerRecords(bytes, parsed);
    return parsed;
  }
};

// How long a library may be busy, not counting time its dialog waits for the
// user: KELPOMGR_DRIVER_TIMEOUT seconds, else 10.
double driverTimeLimitSeconds();

// Runs `work` in a child process and waits for it to end, for the time
// limit, or for Ctrl-C, which stops only the child.
ChildOutcome runInChild(const std::function<void(ChildChannel &)> &work);

// Words for the user when the child did not answer: `during` names the
// action, such as "Info".
std::string describeFailure(const ChildOutcome &outcome, const char *during);

}  // namespace kelpo::manager
