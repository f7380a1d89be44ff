// Host name lookup with a deadline (host_lookup.h).
//
// Why getaddrinfo_a: the request runs on a helper thread of the C library,
// which blocks every signal and runs no code of ours, so a lookup given up
// at the deadline can finish on its own after this library has been
// unloaded. A thread of our own would run our code, and a resolver of our
// own would have to read the system's configuration as the C library does.
// The memory of a request given up stays until the request has ended; it
// is released by a later lookup.
#include "host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <string>
#include <vector>

namespace msql {

namespace {

// One request and everything it points at, which must outlive it.
struct LookupRequest {
  std::string name;
  addrinfo hints{};
  gaicb request{};
};

// Requests given up while still running. Never destroyed: the C library's
// thread may still write into them while the process ends.
std::vector<LookupRequest *> &abandonedRequests() {
  static auto *requests = new std::vector<LookupRequest *>();
  return *requests;
}

void release(LookupRequest *lookup) {
  if (lookup->request.ar_result != nullptr) ::freeaddrinfo(lookup->request.ar_result);
  delete lookup;
}

// Frees the requests given up earlier that have ended since.
void releaseEndedRequests() {
  std::vector<LookupRequest *> &requests = abandonedRequests();
  auto running = std::partition(requests.begin(), requests.end(), [](LookupRequest *lookup) {
    return ::gai_error(&lookup->request) == EAI_INPROGRESS;
  });
  for (auto it = running; it != requests.end(); ++it) release(*it);
  requests.erase(running, requests.end());
}

void abandon(LookupRequest *lookup) {
  if (::gai_cancel(&lookup->request) != EAI_NOTCANCELED) {
    release(lookup);  // not started, or already ended
    return;
  }
  try {
    abandonedRequests().push_back(lookup);
  } catch (const std::bad_alloc &) {
    // Without room to remember it the request's memory must stay: the
    // C library's thread still owns it.
  }
}

timespec timeoutOf(int milliseconds) {
  return timespec{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
}

// Waits for `lookup` until it ends or the deadline passes.
bool waitForRequest(LookupRequest *lookup, const Deadline &deadline) {
  const gaicb *list[] = {&lookup->request};
  while (::gai_error(&lookup->request) == EAI_INPROGRESS) {
    int left = deadline.remainingMilliseconds();
    if (left == 0) return false;
    timespec timeout = timeoutOf(left);
    ::gai_suspend(list, 1, deadline.limited() ? &timeout : nullptr);
  }
  return true;
}

}  // namespace

LookupOutcome lookUpHost(const char *host, const Deadline &deadline, in_addr *address) {
  if (::inet_pton(AF_INET, host, address) == 1) return LookupOutcome::Found;
  releaseEndedRequests();
  auto *lookup = new (std::nothrow) LookupRequest;
  if (lookup == nullptr) return LookupOutcome::NotFound;
  try {
    lookup->name = host;
  } catch (const std::bad_alloc &) {
    delete lookup;
    return LookupOutcome::NotFound;
  }
  lookup->hints.ai_family = AF_INET;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->request.ar_name = lookup->name.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb *list[] = {&lookup->request};
  if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
    delete lookup;
    return LookupOutcome::NotFound;
  }
  if (!waitForRequest(lookup, deadline)) {
    abandon(lookup);
    return LookupOutcome::TimedOut;
  }
  LookupOutcome outcome = LookupOutcome::NotFound;
  const addrinfo *found = lookup->request.ar_result;
  if (::gai_error(&lookup->request) == 0 && found != nullptr) {
    *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    outcome = LookupOutcome::Found;
  }
  release(lookup);
  return outcome;
}

}  // namespace msql
