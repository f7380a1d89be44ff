// A driver library loaded for the span of one probe or one advanced setup,
// and the entry points kelpomgr calls in it. Only the library's C interface
// is known here: handles are opaque, a return code of 0 is success.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "drv_entry.h"
#include "pm.h"

namespace kelpo::manager {

using DriverReturn = short;
using SqlAllocEnvFn = DriverReturn (*)(void **env);
using SqlAllocConnectFn = DriverReturn (*)(void *env, void **dbc);
using SqlGetInfoFn = DriverReturn (*)(void *dbc, unsigned short infoType, void *value,
                                      short valueMax, short *length);
using SqlDriverSetupFn = DriverReturn (*)(void *dbc, HWND owner, HMODULE module, DrvEntry *entry);
using SqlFreeConnectFn = DriverReturn (*)(void *dbc);
using SqlFreeEnvFn = DriverReturn (*)(void *env);

constexpr unsigned short kInfoOdbcVersion = 10;   // SQL_ODBC_VER
constexpr unsigned short kInfoDriverVersion = 7;  // SQL_DRIVER_VER

// The handle calls every driver library has, and the one entry point the
// caller needs besides them (SQLGetInfo or SQLDriverSetup).
template <typename Fn>
struct DriverCalls {
  SqlAllocEnvFn allocEnv;
  SqlAllocConnectFn allocConnect;
  Fn special;
  SqlFreeConnectFn freeConnect;
  SqlFreeEnvFn freeEnv;
  bool complete() const { return allocEnv && allocConnect && special && freeConnect && freeEnv; }
};

// The text of a probe's or an advanced setup's message box.
using MessageText = char[256];

// printf into `text`, cut to its size: a long path shortens the message.
__attribute__((format(printf, 2, 3))) inline void formatMessage(MessageText &text,
                                                                const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(MessageText), format, args);
  va_end(args);
}

// The library's module; freed by free() or at the end of the scope.
class DriverLibrary {
 public:
  DriverLibrary() = default;
  ~DriverLibrary() { free(); }
  DriverLibrary(const DriverLibrary &) = delete;
  DriverLibrary &operator=(const DriverLibrary &) = delete;

  // Loads the library; false, with the message for the user in `failure`,
  // when the loader refuses it.
  bool load(const char *path, MessageText &failure) {
    char failName[256] = "";
    const APIRET rc = DosLoadModule(failName, sizeof failName, path, &module_);
    if (rc == NO_ERROR) return true;
    module_ = NULLHANDLE;
    formatMessage(failure, "Could not load driver '%s', rc=%d\n", path, static_cast<int>(rc));
    return false;
  }
  HMODULE module() const { return module_; }
  // The entry point `name` as a function of type Fn; null when it is missing.
  template <typename Fn>
  Fn find(const char *name) const {
    PFN proc = nullptr;
    if (DosQueryProcAddr(module_, 0, name, &proc) != NO_ERROR) return nullptr;
    return reinterpret_cast<Fn>(proc);
  }
  // The entry points in the order they are looked up; see complete().
  template <typename Fn>
  DriverCalls<Fn> findCalls(const char *specialName) const {
    DriverCalls<Fn> calls;
    calls.allocEnv = find<SqlAllocEnvFn>("SQLAllocEnv");
    calls.allocConnect = find<SqlAllocConnectFn>("SQLAllocConnect");
    calls.special = find<Fn>(specialName);
    calls.freeConnect = find<SqlFreeConnectFn>("SQLFreeConnect");
    calls.freeEnv = find<SqlFreeEnvFn>("SQLFreeEnv");
    return calls;
  }
  void free() {
    if (module_ != NULLHANDLE) DosFreeModule(module_);
    module_ = NULLHANDLE;
  }

 private:
  HMODULE module_ = NULLHANDLE;
};

}  // namespace kelpo::manager
