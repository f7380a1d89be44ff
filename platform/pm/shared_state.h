// What the dialog session shares with child processes it forks to run a
// library's dialogs: how far the script has come, and whether a dialog is
// waiting for the user. A child that runs a dialog and ends, however it
// ends, leaves the script where its last action stood, and the parent can
// tell a library that waits for the user from one that hangs.
#pragma once

#include <atomic>
#include <cstddef>

namespace kelpo::pm {

struct SharedSessionState {
  std::atomic<std::size_t> scriptPosition{0};  // the next action of the script
  std::atomic<int> userWaits{0};               // readers of a key, in any process
};

// One anonymous shared page, made on the first call; the session makes it
// at WinInitialize, before any child is forked.
SharedSessionState &sharedSessionState();

// Counts a wait for the user while it lasts.
class UserWait {
 public:
  UserWait() { ++sharedSessionState().userWaits; }
  ~UserWait() { --sharedSessionState().userWaits; }
  UserWait(const UserWait &) = delete;
  UserWait &operator=(const UserWait &) = delete;
};

}  // namespace kelpo::pm
