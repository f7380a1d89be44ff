#include "driver_probe.h"

#include <cstdio>
#include <cstring>

#include "dialog_ids.h"
#include "driver_library.h"

namespace kelpo::manager {

namespace {

constexpr char kTitle[] = "Kelpomgr Driver Info";
constexpr char kLevelPrefix[] = "ODBC level: ";

void show(HWND owner, const char *text, ULONG style) {
  WinMessageBox(HWND_DESKTOP, owner, text, kTitle, 0, style);
}

void append(MessageText &text, const char *more) {
  std::strncat(text, more, sizeof(MessageText) - std::strlen(text) - 1);
}

// Writes the driver's answer behind the prefix, or says there is none.
void appendOdbcLevel(SqlGetInfoFn getInfo, void *dbc, MessageText &text) {
  char *answer = text + std::strlen(text);
  const short answerMax = static_cast<short>(sizeof(MessageText) - std::strlen(text));
  if (getInfo(dbc, kInfoOdbcVersion, answer, answerMax, nullptr) == 0) return;
  if (getInfo(dbc, kInfoDriverVersion, answer, answerMax, nullptr) == 0) return;
  // A failing call may have left something behind; the text says it failed.
  *answer = '\0';
  append(text, "can't detect ODBC level");
}

}  // namespace

int probeDriver(HWND owner, const char *path) {
  MessageText text = "";
  if (path == nullptr || path[0] == '\0') {
    show(owner, "You must specify a correct path and file name", kErrorStyle);
    return kProbeFailed;
  }
  DriverLibrary library;
  if (!library.load(path, text)) {
    show(owner, text, kErrorStyle);
    return kProbeFailed;
  }
  const auto calls = library.findCalls<SqlGetInfoFn>("SQLGetInfo");
  if (!calls.complete()) {
    library.free();
    formatMessage(text, "File '%s' is no valid ODBC/CLI driver\n", path);
    show(owner, text, kErrorStyle);
    return kProbeFailed;
  }

  append(text, kLevelPrefix);
  void *env = nullptr;
  void *dbc = nullptr;
  DriverReturn rc = calls.allocEnv(&env);
  const bool haveEnv = rc == 0;
  if (haveEnv) rc = calls.allocConnect(env, &dbc);
  if (rc != 0) {
    if (haveEnv) calls.freeEnv(env);
    library.free();
    formatMessage(text, "Can't check ODBC conforming level on '%s' (rc=%d)\n", path, rc);
    show(owner, text, kErrorStyle);
    return kProbeFailed;
  }
  appendOdbcLevel(calls.special, dbc, text);
  calls.freeConnect(dbc);
  calls.freeEnv(env);

  if (std::strcmp(text, kLevelPrefix) == 0) append(text, "core level");
  const bool hasSetup = library.find<SqlDriverSetupFn>("SQLDriverSetup") != nullptr;
  if (hasSetup) append(text, ", has Kelpo compatible driver setup");
  library.free();
  show(owner, text, kInfoStyle);
  return hasSetup ? kProbeWithSetup : kProbeWithoutSetup;
}

void selectDriverFile(HWND dialog) {
  FILEDLG fileDialog = {};
  fileDialog.cbSize = sizeof fileDialog;
  fileDialog.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  fileDialog.pszTitle = const_cast<PSZ>("ODBC driver selection");
  WinQueryDlgItemText(dialog, kSetupDriverFile, sizeof fileDialog.szFullFile,
                      fileDialog.szFullFile);
  if (WinFileDlg(HWND_DESKTOP, dialog, &fileDialog) == NULLHANDLE) return;
  if (fileDialog.lReturn != static_cast<LONG>(DID_OK)) return;
  if (probeDriver(dialog, fileDialog.szFullFile) == kProbeFailed) return;
  WinSetDlgItemText(dialog, kSetupDriverFile, fileDialog.szFullFile);
}

}  // namespace kelpo::manager
