// A stand-in for a driver library, for kelpomgr's probe and advanced setup.
// One build per FAKE_* switch: what the library lacks or where it fails.
#include <cstdint>
#include <cstring>

#include "drv_entry.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr short kSuccess = 0;
constexpr short kError = -1;
// Any non-null handle will do: nothing here looks at it.
int handleStorage;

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
FAKE_EXPORT short SQLGetInfo(void *, unsigned short, void *, short, short *) {
#ifdef FAKE_FAILING_GET_INFO
  return kError;
#else
  return kSuccess;
#endif
}
#endif

FAKE_EXPORT short SQLFreeConnect(void *) { return kSuccess; }
FAKE_EXPORT short SQLFreeEnv(void *) { return kSuccess; }

#if defined(FAKE_WITH_SETUP) || defined(FAKE_FAILING_CONNECT)
// Gives the entry a dsn key when it has none, as the drivers' own dialog
// does after the user's choice; the manager frees the key.
FAKE_EXPORT short SQLDriverSetup(void *, std::uintptr_t, unsigned long, DrvEntry *entry) {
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
