/*
 * Probes a driver library in a child process and tells the user what it found. probeDriver hands
 * probeInChild to runInChild, takes the result and text records the child sent back through
 * readProbeAnswer, and shows that text or describeFailure's words in a message box. In the child,
 * each library call is preceded by a step, so a crash can be placed. selectDriverFile keeps a
 * chosen file only when this probe accepts it.
 */
#include "driver_probe.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialog_ids.h"
#include "driver_child.h"
#include "driver_library.h"
#include "guarded_memory.h"

namespace kelpo::manager {

namespace {

constexpr char kTitle[] = "Kelpomgr Driver Info";
constexpr char kLevelPrefix[] = "ODBC level: ";

void show(HWND owner, const char *text, ULONG style) {
  WinMessageBox(HWND_DESKTOP, owner, text, kTitle, 0, style);
}

void append(MessageText &text, const char *more) {
  // The room is the array size, less the text already held and one byte for the terminator, so the
  // result stays terminated however long `more` is.
  std::strncat(text, more, sizeof(MessageText) - std::strlen(text) - 1);
}

// Writes the driver's answer behind the prefix, or says there is none. The
// driver writes into a buffer of its own, right before a guard page.
void appendOdbcLevel(SqlGetInfoFn getInfo, void *dbc, MessageText &text, ChildChannel &channel) {
  // The answer may fill all the room the text has left: after the 12-character prefix that is 256
  // - 12 = 244 bytes, which also fits the driver's short length argument.
  const std::size_t answerMax = sizeof(MessageText) - std::strlen(text);
  GuardedMemory answer(answerMax, 1);
  if (answer.data() != nullptr) {
    channel.step("in SQLGetInfo");
    for (unsigned short infoType : {kInfoOdbcVersion, kInfoDriverVersion}) {
      if (getInfo(dbc, infoType, answer.data(), static_cast<short>(answerMax), nullptr) == 0) {
        // strnlen keeps an unterminated answer from being read past its own buffer.
        append(text, std::string(answer.data(), strnlen(answer.data(), answerMax)).c_str());
        return;
      }
    }
  }
  // A failing call may have left something behind; the text says it failed.
  append(text, "can't detect ODBC level");
}

// The probe itself, in the child: the result and the text to show.
void probeInChild(const char *path, ChildChannel &channel) {
  MessageText text = "";
  DriverLibrary library;
  // Both records are sent on every ending, result first, and readProbeAnswer needs both.
  auto answer = [&](int result) {
    channel.send(AnswerKind::kResult, std::to_string(result));
    channel.send(AnswerKind::kText, text);
  };
  auto unload = [&] {
    channel.step("while it was unloaded");
    library.free();
  };
  channel.step("while it was loaded");
  if (!library.load(path, text)) return answer(kProbeFailed);
  const auto calls = library.findCalls<SqlGetInfoFn>("SQLGetInfo");
  if (!calls.complete()) {
    unload();
    formatMessage(text, "File '%s' is no valid ODBC/CLI driver\n", path);
    return answer(kProbeFailed);
  }

  append(text, kLevelPrefix);
  void *env = nullptr;
  void *dbc = nullptr;
  channel.step("in SQLAllocEnv");
  // SQLAllocConnect runs only with an environment, so rc holds whichever call failed. Only an
  // environment that was made is freed.
  DriverReturn rc = calls.allocEnv(&env);
  const bool haveEnv = rc == 0;
  if (haveEnv) {
    channel.step("in SQLAllocConnect");
    rc = calls.allocConnect(env, &dbc);
  }
  if (rc != 0) {
    channel.step("in SQLFreeEnv");
    if (haveEnv) calls.freeEnv(env);
    unload();
    formatMessage(text, "Can't check ODBC conforming level on '%s' (rc=%d)\n", path, rc);
    return answer(kProbeFailed);
  }
  appendOdbcLevel(calls.special, dbc, text, channel);
  channel.step("in SQLFreeConnect");
  calls.freeConnect(dbc);
  channel.step("in SQLFreeEnv");
  calls.freeEnv(env);

  // Only an empty answer from SQLGetInfo leaves the bare prefix, because appendOdbcLevel otherwise
  // always adds text.
  if (std::strcmp(text, kLevelPrefix) == 0) append(text, "core level");
  // This is looked up before unloading, because unloading frees the module.
  const bool hasSetup = library.find<SqlDriverSetupFn>("SQLDriverSetup") != nullptr;
  if (hasSetup) append(text, ", has Kelpo compatible driver setup");
  unload();
  answer(hasSetup ? kProbeWithSetup : kProbeWithoutSetup);
}

// The result and text of a probe that ran to its end; false for an answer
// that is not one.
bool readProbeAnswer(const ChildOutcome &outcome, int &result, std::string &text) {
  bool haveResult = false;
  // The last text record and the last result record win. A result other than -1, 0 or 1 makes the
  // answer unreadable.
  for (const AnswerRecord &record : outcome.records()) {
    if (record.kind == AnswerKind::kText) text = record.payload;
    if (record.kind != AnswerKind::kResult) continue;
    haveResult = true;
    if (record.payload == "-1") {
      result = kProbeFailed;
    } else if (record.payload == "0" || record.payload == "1") {
      result = record.payload == "1" ? kProbeWithSetup : kProbeWithoutSetup;
    } else {
      return false;
    }
  }
  // Text too long for a message box's buffer is not taken either.
  return haveResult && text.size() < sizeof(MessageText);
}

}  // namespace

int probeDriver(HWND owner, const char *path) {
  if (path == nullptr || path[0] == '\0') {
    show(owner, "You must specify a correct path and file name", kErrorStyle);
    return kProbeFailed;
  }
  ChildOutcome outcome = runInChild([&](ChildChannel &channel) { probeInChild(path, channel); });
  int result = kProbeFailed;
  std::string text;
  // An answer that does not parse is reported through describeFailure, like a crash.
  if (outcome.ending == ChildOutcome::Ending::kAnswered &&
      !readProbeAnswer(outcome, result, text)) {
    outcome.ending = ChildOutcome::Ending::kUnreadable;
  }
  if (outcome.ending != ChildOutcome::Ending::kAnswered) {
    show(owner, describeFailure(outcome, "Info").c_str(), kErrorStyle);
    return kProbeFailed;
  }
  show(owner, text.c_str(), result == kProbeFailed ? kErrorStyle : kInfoStyle);
  return result;
}

void selectDriverFile(HWND dialog) {
  FILEDLG fileDialog = {};
  fileDialog.cbSize = sizeof fileDialog;
  fileDialog.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  fileDialog.pszTitle = const_cast<PSZ>("ODBC driver selection");
  WinQueryDlgItemText(dialog, kSetupDriverFile, sizeof fileDialog.szFullFile,
                      fileDialog.szFullFile);
  // Nothing changes unless the dialog was shown and closed with DID_OK.
  if (WinFileDlg(HWND_DESKTOP, dialog, &fileDialog) == NULLHANDLE) return;
  if (fileDialog.lReturn != static_cast<LONG>(DID_OK)) return;
  // probeDriver shows its own message, and only an accepted file replaces the field.
  if (probeDriver(dialog, fileDialog.szFullFile) == kProbeFailed) return;
  WinSetDlgItemText(dialog, kSetupDriverFile, fileDialog.szFullFile);
}

}  // namespace kelpo::manager
