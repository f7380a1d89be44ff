// kelpo_setup_caller: runs a driver library's SQLDriverSetup on one entry the
// way the configuration manager does, for the tests of the setup dialog.
//
//   kelpo_setup_caller <driver library> [<key>=<value> ...]
//
// The entry gets the keys in the order given (none: an entry without keys).
// Prints "rc <SQLDriverSetup's return code>", then one line
// "key <name>=<value>" per key of the entry afterwards. Exit status 0 when
// every call was made, 1 on a usage error, 2 when the library or one of its
// entry points is missing, 3 when a handle could not be allocated.
#include <cstdio>
#include <cstring>
#include <string>

#include "dos.h"
#include "drv_entry.h"
#include "pm.h"

namespace kelpo::driver {
namespace {

using AllocEnvFn = short (*)(void **env);
using AllocConnectFn = short (*)(void *env, void **dbc);
using DriverSetupFn = short (*)(void *dbc, HWND owner, HMODULE module, DrvEntry *entry);
using FreeHandleFn = short (*)(void *handle);

// The driver library, loaded for the span of one call as the manager does.
class LoadedDriver {
 public:
  explicit LoadedDriver(const char *path) {
    char failName[256] = "";
    rc_ = DosLoadModule(failName, sizeof failName, path, &module_);
    if (rc_ != NO_ERROR) std::fprintf(stderr, "cannot load %s (rc=%lu)\n", failName, rc_);
  }
  ~LoadedDriver() {
    if (rc_ == NO_ERROR) DosFreeModule(module_);
  }
  LoadedDriver(const LoadedDriver &) = delete;
  LoadedDriver &operator=(const LoadedDriver &) = delete;

  bool loaded() const { return rc_ == NO_ERROR; }
  HMODULE module() const { return module_; }

  template <typename Fn>
  bool find(const char *name, Fn *fn) const {
    PFN proc = nullptr;
    if (DosQueryProcAddr(module_, 0, name, &proc) != NO_ERROR) {
      std::fprintf(stderr, "no entry point %s\n", name);
      return false;
    }
    *fn = reinterpret_cast<Fn>(proc);
    return true;
  }

 private:
  HMODULE module_ = NULLHANDLE;
  APIRET rc_ = ERROR_INVALID_HANDLE;
};

struct EntryDeleter {
  DrvEntry *entry;
  ~EntryDeleter() { freeDrvEntry(entry); }
};

// Appends key=value to the entry; false when the argument has no "=".
bool appendKey(DrvEntry *entry, const char *argument) {
  const char *equals = std::strchr(argument, '=');
  if (equals == nullptr) return false;
  DrvEntryKey *key = newDrvEntryKey();
  if (key == nullptr) return false;
  std::snprintf(key->name, sizeof key->name, "%.*s", static_cast<int>(equals - argument), argument);
  std::snprintf(key->value, sizeof key->value, "%s", equals + 1);
  DrvEntryKey **link = &entry->keys;
  while (*link != nullptr) link = &(*link)->next;
  *link = key;
  return true;
}

int run(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <driver library> [<key>=<value> ...]\n", argv[0]);
    return 1;
  }
  EntryDeleter entry{newDrvEntry()};
  if (entry.entry == nullptr) return 3;
  std::snprintf(entry.entry->name, sizeof entry.entry->name, "Kelpo");
  for (int i = 2; i < argc; ++i) {
    if (!appendKey(entry.entry, argv[i])) {
      std::fprintf(stderr, "not a key=value: %s\n", argv[i]);
      return 1;
    }
  }

  LoadedDriver driver(argv[1]);
  AllocEnvFn allocEnv;
  AllocConnectFn allocConnect;
  DriverSetupFn driverSetup;
  FreeHandleFn freeConnect, freeEnv;
  if (!driver.loaded() || !driver.find("SQLAllocEnv", &allocEnv) ||
      !driver.find("SQLAllocConnect", &allocConnect) ||
      !driver.find("SQLDriverSetup", &driverSetup) ||
      !driver.find("SQLFreeConnect", &freeConnect) || !driver.find("SQLFreeEnv", &freeEnv))
    return 2;

  void *env = nullptr;
  void *dbc = nullptr;
  if (allocEnv(&env) != 0) return 3;
  if (allocConnect(env, &dbc) != 0) {
    freeEnv(env);
    return 3;
  }
  const short rc = driverSetup(dbc, HWND_DESKTOP, driver.module(), entry.entry);
  freeConnect(dbc);
  freeEnv(env);

  std::printf("rc %d\n", rc);
  for (const DrvEntryKey *key = entry.entry->keys; key != nullptr; key = key->next)
    std::printf("key %s=%s\n", key->name, key->value);
  return 0;
}

}  // namespace
}  // namespace kelpo::driver

int main(int argc, char **argv) {
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  const int status = kelpo::driver::run(argc, argv);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return status;
}
