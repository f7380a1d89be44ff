// A stand-in for a driver library, for kelpomgr's probe and advanced setup.
// One build per FAKE_* switch: what the library lacks, where it fails, or
// how it misbehaves (crashes, hangs, ends the process, writes where it
// should not).
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "drv_entry.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr short kSuccess = 0;
constexpr short kError = -1;
// Any non-null handle will do: nothing here looks at it.
int handleStorage;

// A crash, the same with and without a sanitizer watching.
[[maybe_unused, noreturn]] void crash() {
  std::signal(SIGSEGV, SIG_DFL);
  std::raise(SIGSEGV);
  std::abort();
}

[[maybe_unused, noreturn]] void hang() {
  for (;;) ::pause();
}

#if defined(FAKE_CRASHING_LOAD) || defined(FAKE_EXITING_LOAD) || defined(FAKE_HANGING_LOAD)
__attribute__((constructor)) void onLoad() {
#if defined(FAKE_CRASHING_LOAD)
  crash();
#elif defined(FAKE_EXITING_LOAD)
  std::exit(7);
#else
  hang();
#endif
}
#endif

}  // namespace

FAKE_EXPORT short SQLAllocEnv(void **env) {
  *env = &handleStorage;
  return kSuccess;
}

FAKE_EXPORT short SQLAllocConnect(void *, void **dbc) {
#ifdef FAKE_FAILING_CONNECT
  *dbc = nullptr;
  return kError;
#else
  *dbc = &handleStorage;
  return kSuccess;
#endif
}

#ifndef FAKE_NO_GET_INFO
// Succeeds without an answer, as a driver of the core level does; or fails
// for every information type.
FAKE_EXPORT short SQLGetInfo(void *, unsigned short, [[maybe_unused]] void *value,
                             [[maybe_unused]] short valueMax, short *) {
#if defined(FAKE_FAILING_GET_INFO)
  return kError;
#elif defined(FAKE_CRASHING_GET_INFO)
  crash();
#elif defined(FAKE_LOOPING_GET_INFO)
  for (volatile unsigned long spin = 0;; spin = spin + 1) {
  }
#elif defined(FAKE_OVERFLOWING_GET_INFO)
  // A whole page past the buffer it was told of.
  std::memset(value, 'v', static_cast<std::size_t>(valueMax) + 4096);
  return kSuccess;
#else
  return kSuccess;
#endif
}
#endif

FAKE_EXPORT short SQLFreeConnect(void *) { return kSuccess; }
FAKE_EXPORT short SQLFreeEnv(void *) { return kSuccess; }

#if defined(FAKE_WITH_SETUP) || defined(FAKE_FAILING_CONNECT) || defined(FAKE_HANGING_SETUP) || \
    defined(FAKE_HUGE_DSN_SETUP) || defined(FAKE_FREEING_KEYS_SETUP) ||                         \
    defined(FAKE_FREEING_ENTRY_SETUP) || defined(FAKE_ASKING_THEN_CRASHING_SETUP)
// Gives the entry a dsn key when it has none, as the drivers' own dialog
// does after the user's choice; the manager frees the key.
FAKE_EXPORT short SQLDriverSetup(void *, std::uintptr_t, unsigned long, DrvEntry *entry) {
#if defined(FAKE_HANGING_SETUP)
  (void)entry;
  hang();
#elif defined(FAKE_HUGE_DSN_SETUP)
  // A megabyte into the first key's value.
  constexpr std::size_t kMegabyte = 1 << 20;
  char *dsn = static_cast<char *>(std::malloc(kMegabyte + 1));
  if (dsn == nullptr || entry->keys == nullptr) return kError;
  std::memset(dsn, 'd', kMegabyte);
  dsn[kMegabyte] = '\0';
  std::strcpy(entry->keys->value, dsn);
  return kSuccess;
#elif defined(FAKE_FREEING_KEYS_SETUP)
  kelpo::freeDrvEntryKeys(entry->keys);
  return kSuccess;
#elif defined(FAKE_FREEING_ENTRY_SETUP)
  kelpo::freeDrvEntry(entry);
  return kSuccess;
#elif defined(FAKE_ASKING_THEN_CRASHING_SETUP)
  // A question in the manager's dialog session, then a crash: the script
  // goes on after the answer the library took.
  using MessageBoxFn = unsigned long (*)(std::uintptr_t, std::uintptr_t, const char *, const char *,
                                         unsigned long, unsigned long);
  auto messageBox = reinterpret_cast<MessageBoxFn>(::dlsym(RTLD_DEFAULT, "WinMessageBox"));
  if (messageBox == nullptr) return kError;
  constexpr unsigned long kOkStyle = 0x4030;
  messageBox(1, 1, "Crash now?", "Fake Setup", 0, kOkStyle);
  (void)entry;
  crash();
#endif
  DrvEntryKey **link = &entry->keys;
  for (; *link != nullptr; link = &(*link)->next) {
    if (std::strcmp((*link)->name, "dsn") == 0) return kSuccess;
  }
  DrvEntryKey *key = kelpo::newDrvEntryKey();
  if (key == nullptr) return kError;
  std::strcpy(key->name, "dsn");
  std::strcpy(key->value, "scott.fake@localhost");
  *link = key;
  return kSuccess;
}
#endif
