#include "advanced_setup.h"

#include <cstdio>

#include "dialog_ids.h"
#include "driver_library.h"
#include "entry_fields.h"

namespace kelpo::manager {

namespace {

constexpr char kTitle[] = "Kelpomgr Advanced Driver Setup";

void showError(HWND owner, const char *text) {
  WinMessageBox(HWND_DESKTOP, owner, text, kTitle, 0, kErrorStyle);
}

}  // namespace

void runAdvancedSetup(HWND dialog, DrvEntry &entry) {
  MessageText text;
  // The path stored in the entry, not the one being typed: the driver's
  // setup works on the entry as it is.
  const char *storedPath = lastDriverPath(entry);
  if (storedPath == nullptr) {
    showError(dialog, "Need a reference to the path and file name");
    return;
  }
  // A copy: the driver's setup may change the keys it lies in.
  char path[kDrvTextSize];
  std::snprintf(path, sizeof path, "%s", storedPath);
  DriverLibrary library;
  if (!library.load(path, text)) {
    showError(dialog, text);
    return;
  }
  const auto calls = library.findCalls<SqlDriverSetupFn>("SQLDriverSetup");
  if (!calls.complete()) {
    library.free();
    formatMessage(text, "File '%s' has no driver setup routine of its own\n", path);
    showError(dialog, text);
    return;
  }

  // Handles obtained before a failure are not freed: a driver that failed
  // half-way is not trusted with more calls.
  void *env = nullptr;
  void *dbc = nullptr;
  DriverReturn rc = calls.allocEnv(&env);
  if (rc == 0) rc = calls.allocConnect(env, &dbc);
  if (rc == 0) rc = calls.special(dbc, dialog, library.module(), &entry);
  if (rc == 0) rc = calls.freeConnect(dbc);
  if (rc == 0) rc = calls.freeEnv(env);
  library.free();
  if (rc != 0) {
    formatMessage(text, "Can't execute driver's setup on '%s' (rc=%d)\n", path, rc);
    showError(dialog, text);
  }
}

}  // namespace kelpo::manager
