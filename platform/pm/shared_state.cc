#include "shared_state.h"

#include <sys/mman.h>

#include <new>

namespace kelpo::pm {

static_assert(std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "shared between processes, the atomics must not hide a lock");

SharedSessionState &sharedSessionState() {
  static SharedSessionState *state = [] {
    void *page = ::mmap(nullptr, sizeof(SharedSessionState), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Without a shared page the process keeps its own: only a child's
    // progress is lost then, not the session.
    if (page == MAP_FAILED) return new SharedSessionState;
    return new (page) SharedSessionState;
  }();
  return *state;
}

}  // namespace kelpo::pm
