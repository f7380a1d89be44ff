// The calls around the dialogs: the session, message boxes, the file dialog.
#include <cstdio>
#include <string>

#include "backend.h"
#include "pm.h"
#include "session.h"
#include "shared_state.h"
#include "terminal_screen.h"

namespace kelpo::pm {
namespace {

// One anchor block and one queue per process; their handles only need to be
// non-null.
constexpr HAB kAnchorBlock = 1;
constexpr HMQ kMessageQueue = 1;

bool available(Backend &backend) {
  std::string reason = backend.unavailableReason();
  if (reason.empty()) return true;
  std::fprintf(stderr, "%s\n", reason.c_str());
  return false;
}

}  // namespace
}  // namespace kelpo::pm

extern "C" {

HAB WinInitialize(ULONG) {
  kelpo::pm::Session::instance().backend();
  return kelpo::pm::kAnchorBlock;
}

BOOL WinTerminate(HAB) {
  kelpo::pm::Session::instance().shutdown();
  return 1;
}

HMQ WinCreateMsgQueue(HAB, LONG) { return kelpo::pm::kMessageQueue; }

BOOL WinDestroyMsgQueue(HMQ hmq) { return hmq == kelpo::pm::kMessageQueue ? 1 : 0; }

ULONG WinMessageBox(HWND, HWND, PCSZ pszText, PCSZ pszCaption, ULONG, ULONG flStyle) {
  kelpo::pm::Backend &backend = kelpo::pm::Session::instance().backend();
  if (!kelpo::pm::available(backend)) return MBID_ERROR;
  return backend.messageBox(pszText != nullptr ? pszText : "",
                            pszCaption != nullptr ? pszCaption : "", flStyle);
}

HWND WinFileDlg(HWND, HWND, PFILEDLG pfild) {
  if (pfild == nullptr) return NULLHANDLE;
  auto &session = kelpo::pm::Session::instance();
  if (!kelpo::pm::available(session.backend())) return NULLHANDLE;
  pfild->szFullFile[CCHMAXPATH - 1] = '\0';
  if (!session.backend().fileDialog(*pfild)) return NULLHANDLE;
  return session.newWindow();
}

BOOL KelpoPmUserWaits(void) { return kelpo::pm::sharedSessionState().userWaits > 0 ? 1 : 0; }

void KelpoPmChildEnded(void) {
  // The parent waits for no key while its child runs.
  kelpo::pm::sharedSessionState().userWaits = 0;
  kelpo::pm::repaintScreen();
}

}  // extern "C"
