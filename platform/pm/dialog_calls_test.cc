// The dialog calls in process, with a back end that plays the user's actions
// from the test: the order of messages, posting, dismissal, nesting, and
// what the calls do with handles and ids that do not exist.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pm.h"
#include "session.h"
#include "template_lookup.h"

namespace kelpo::pm {
namespace {

// kField, kList and kStep are controls of the outer dialog; kInner names a second, frame-only
// template used for nesting.
constexpr ULONG kDialog = 500;
constexpr ULONG kInner = 600;
constexpr ULONG kField = 501;
constexpr ULONG kList = 502;
constexpr ULONG kStep = 503;

const PMDLGITEM kItems[] = {
    {kDialog, PM_FRAME, "Test", 0, 0, 200, 100, 0, FCF_TITLEBAR},
    {kField, PM_ENTRYFIELD, "", 5, 80, 100, 8, WS_TABSTOP, 0},
    {kList, PM_LISTBOX, "", 5, 20, 100, 50, WS_TABSTOP, 0},
    {kStep, PM_BUTTON, "Step", 120, 20, 40, 14, WS_TABSTOP, 0},
    {DID_OK, PM_BUTTON, "OK", 120, 5, 40, 14, WS_TABSTOP | BS_DEFAULT, 0},
};
const PMDLGITEM kInnerItems[] = {
    {kInner, PM_FRAME, "Inner", 0, 0, 100, 50, 0, FCF_TITLEBAR},
};
// The count comes from sizeof, so it stays right when items are added: 5 here.
const PMDLGTEMPLATE kTemplate = {kDialog, kItems, sizeof kItems / sizeof kItems[0]};
const PMDLGTEMPLATE kInnerTemplate = {kInner, kInnerItems, 1};

// What the user does, one step per wait; steps may look at the dialog.
using Step = std::function<std::vector<UserAction>(Dialog &)>;

// Each nextActions call consumes one step. The steps are held by reference because each test fills
// the fixture's steps_ after SetUp has built this backend.
class PlayedBackend : public Backend {
 public:
  explicit PlayedBackend(std::vector<Step> &steps) : steps_(steps) {}
  std::string unavailableReason() override { return {}; }
  void dialogOpened(const Dialog &) override {}
  void dialogInitialised(const Dialog &) override {}
  void dialogDismissed(const Dialog &) override {}
  std::vector<UserAction> nextActions(Dialog &dialog) override {
    // Running out ends the dialog with DID_ERROR, so a test that forgets a step stops instead of
    // waiting forever.
    if (steps_.empty()) return {UserAction{}};  // kFail: the test ran out
    // The step is copied out before erase destroys the element it came from.
    Step step = steps_.front();
    steps_.erase(steps_.begin());
    return step(dialog);
  }
  ULONG messageBox(const std::string &, const std::string &, ULONG) override { return MBID_OK; }
  bool fileDialog(FILEDLG &) override { return false; }
  void shutdown() override {}

 private:
  std::vector<Step> &steps_;
};

Step command(ULONG id) {
  // The code 1 in the action becomes the source half of mp2, which the log shows as "from 1".
  return [id](Dialog &) { return std::vector<UserAction>{{UserAction::Kind::kCommand, id, 1}}; };
}
Step closing() {
  return [](Dialog &) { return std::vector<UserAction>{{UserAction::Kind::kClose, 0, 0}}; };
}

// The procedure under test records every message it gets and runs the
// test's reaction to it.
struct Recorder {
  std::vector<std::string> log;
  std::function<bool(HWND, ULONG, MPARAM, MPARAM)> react;  // true: handled
};
// A global, because the procedure is a plain function pointer and cannot capture; SetUp sets it
// and TearDown clears it.
Recorder *recorder = nullptr;

std::string describe(ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return "init";
    case WM_COMMAND:
      // The low short of mp2 is the command's source, so a step command logs as "command 503 from
      // 1". Unknown messages log by number, so WM_USER appears as "message 4096".
      return "command " + std::to_string(SHORT1FROMMP(mp1)) + " from " +
             std::to_string(SHORT1FROMMP(mp2));
    case WM_CONTROL:
      return "control " + std::to_string(SHORT1FROMMP(mp1)) + " " +
             std::to_string(SHORT2FROMMP(mp1));
    case WM_CLOSE: return "close";
    default: return "message " + std::to_string(msg);
  }
}

MRESULT recordingProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  recorder->log.push_back(describe(msg, mp1, mp2));
  // When react returns true, WinDefDlgProc is skipped; otherwise commands dismiss the dialog and
  // close becomes a posted cancel.
  if (recorder->react && recorder->react(hwnd, msg, mp1, mp2)) return nullptr;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Only module 7 has templates; any other module or id gives null, and WinDlgBox then returns
// DID_ERROR.
const PMDLGTEMPLATE *testTemplates(HMODULE module, ULONG idDlg) {
  if (module != 7) return nullptr;
  if (idDlg == kDialog) return &kTemplate;
  if (idDlg == kInner) return &kInnerTemplate;
  return nullptr;
}

class DialogCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = &recorder_;
    setTemplateFinder(testTemplates);
    // Each test gets a fresh backend over its own steps_; TearDown removes both the backend and
    // the finder.
    Session::instance().replaceBackend(std::make_unique<PlayedBackend>(steps_));
  }
  void TearDown() override {
    setTemplateFinder(nullptr);
    Session::instance().replaceBackend(nullptr);
    recorder = nullptr;
  }
  ULONG run(ULONG id = kDialog, PVOID params = nullptr) {
    return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recordingProcedure, 7, id, params);
  }

  Recorder recorder_;
  std::vector<Step> steps_;
};

// "init returns" is logged before "message 4096", which shows a posted message waits until the
// handler that posted it returns. The step command posts WM_USER + 1. Its handler posts an OK
// command from CMDSRC_OTHER, which WinDefDlgProc turns into the DID_OK result.
TEST_F(DialogCallsTest, PostedMessagesArriveAfterTheMessageInProgress) {
  int params = 0;
  HWND dialog = NULLHANDLE;
  recorder_.react = [&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
      dialog = hwnd;
      EXPECT_EQ(mp2, &params);
      WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
      recorder_.log.push_back("init returns");
    } else if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == kStep) {
      WinPostMsg(hwnd, WM_USER + 1, nullptr, nullptr);
      recorder_.log.push_back("step returns");
    } else if (msg == WM_USER + 1) {
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, 0));
    } else {
      // WM_USER counts as handled; anything else, such as the final OK command, falls through to
      // WinDefDlgProc.
      return msg == WM_USER;
    }
    (void)mp2;
    return true;
  };
  steps_ = {command(kStep)};
  EXPECT_EQ(run(kDialog, &params), DID_OK);
  EXPECT_EQ(recorder_.log,
            (std::vector<std::string>{"init", "init returns", "message 4096", "command 503 from 1",
                                      "step returns", "message 4097", "command 1 from 0"}));
  // The dialog's windows are gone with it.
  EXPECT_EQ(WinPostMsg(dialog, WM_USER, nullptr, nullptr), 0);
  EXPECT_EQ(WinDismissDlg(dialog, 1), 0);
}

TEST_F(DialogCallsTest, CloseBecomesCancelFromOther) {
  steps_ = {closing()};
  EXPECT_EQ(run(), DID_CANCEL);
  // DID_CANCEL is logged as command 2 from source 0, posted by WinDefDlgProc while it handled
  // close.
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"init", "close", "command 2 from 0"}));
}

TEST_F(DialogCallsTest, DismissalEndsTheLoopAfterTheMessageAndDropsWhatWasPosted) {
  recorder_.react = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    if (msg == WM_INITDLG) {
      WinSetDlgItemText(hwnd, kField, "kept");
      WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
      // No steps are queued, so if the loop asked the backend it would end with DID_ERROR. The
      // result 42 and the one-entry log show that the loop neither waits nor delivers the posted
      // WM_USER.
      WinDismissDlg(hwnd, 42);
      // The dialog still answers until its procedure returns.
      char text[8];
      EXPECT_EQ(WinQueryDlgItemText(hwnd, kField, sizeof text, text), 4);
      EXPECT_STREQ(text, "kept");
      return true;
    }
    return false;
  };
  EXPECT_EQ(run(), 42u);
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"init"}));
}

TEST_F(DialogCallsTest, ListBoxMessagesAndTheSelectionNotice) {
  recorder_.react = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    if (msg != WM_INITDLG) return false;
    // The reply is narrowed to SHORT before widening, so negative codes such as -3 and LIT_NONE
    // compare as signed values.
    auto send = [&](ULONG m, MPARAM mp1, MPARAM mp2) {
      return static_cast<LONG>(
          static_cast<SHORT>(LONGFROMMR(WinSendDlgItemMsg(hwnd, kList, m, mp1, mp2))));
    };
    // "beta" goes in at 0, then "Alpha - x" sorts before it at 0. "aardvark" is appended at index
    // 2 with no sorting, and a null text is refused with -3.
    EXPECT_EQ(send(LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP("beta")), 0);
    EXPECT_EQ(send(LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP("Alpha - x")), 0);
    EXPECT_EQ(send(LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("aardvark")), 2);
    EXPECT_EQ(send(LM_INSERTITEM, MPFROMSHORT(LIT_END), nullptr), -3);
    EXPECT_EQ(send(LM_QUERYITEMCOUNT, nullptr, nullptr), 3);
    EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr), LIT_NONE);
    recorder_.log.push_back("select 0");
    // The first selection sends the "control 502 1" notice into the log; selecting the same item
    // again sends none.
    EXPECT_EQ(send(LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(1)), 1);
    recorder_.log.push_back("select 0 again");
    EXPECT_EQ(send(LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(1)), 1);
    EXPECT_EQ(send(LM_SELECTITEM, MPFROMSHORT(9), MPFROMLONG(1)), 0);
    EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr), 0);
    char text[6] = "?????";
    // A 6-byte buffer holds "Alpha", five characters plus the end, cut from "Alpha - x". Index 3
    // is past the end, so the call returns 0 and an empty string.
    EXPECT_EQ(send(LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof text), text), 5);
    EXPECT_STREQ(text, "Alpha");
    EXPECT_EQ(send(LM_QUERYITEMTEXT, MPFROM2SHORT(3, sizeof text), text), 0);
    EXPECT_STREQ(text, "");
    // Deleting everything also clears the selection.
    EXPECT_EQ(send(LM_DELETEALL, nullptr, nullptr), 1);
    EXPECT_EQ(send(LM_QUERYITEMCOUNT, nullptr, nullptr), 0);
    EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr), LIT_NONE);
    WinDismissDlg(hwnd, 1);
    return true;
  };
  run();
  EXPECT_EQ(recorder_.log,
            (std::vector<std::string>{"init", "select 0", "control 502 1", "select 0 again"}));
}

// Unknown item ids, the unknown dialog handle 12345 and messages meant for another control class
// all return 0 or null. A zero length or null buffer does too, while a null text sets an empty
// one. HWND_DESKTOP is no dialog, so it cannot be dismissed.
TEST_F(DialogCallsTest, ItemCallsOnThingsThatDoNotExist) {
  recorder_.react = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    if (msg != WM_INITDLG) return false;
    char text[4] = "xyz";
    EXPECT_EQ(WinSetDlgItemText(hwnd, 999, "a"), 0);
    EXPECT_EQ(WinQueryDlgItemText(hwnd, 999, sizeof text, text), 0);
    // Even for an unknown id, the buffer is overwritten with an empty string.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(WinQueryDlgItemText(hwnd, kField, 0, text), 0);
    EXPECT_EQ(WinQueryDlgItemText(hwnd, kField, 4, nullptr), 0);
    EXPECT_EQ(WinSendDlgItemMsg(hwnd, 999, BM_QUERYCHECK, nullptr, nullptr), nullptr);
    EXPECT_EQ(WinSendDlgItemMsg(12345, kField, BM_QUERYCHECK, nullptr, nullptr), nullptr);
    // Messages of another class do nothing.
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(hwnd, kField, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                                           MPFROMP("x"))),
              0u);
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(hwnd, kList, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr)),
              0u);
    EXPECT_EQ(WinSetDlgItemText(hwnd, kField, nullptr), 1);
    EXPECT_EQ(WinPostMsg(54321, WM_USER, nullptr, nullptr), 0);
    EXPECT_EQ(WinDismissDlg(HWND_DESKTOP, 1), 0);
    WinDismissDlg(hwnd, 3);
    return true;
  };
  EXPECT_EQ(run(), 3u);
}

// The step command runs the inner dialog from inside the outer one's handler, and the inner loop
// consumes the shared OK step. The inner command dismisses the outer dialog with 9 and itself with
// 8. The outer loop sees its dismissal once the step handler returns, so it never asks for another
// step.
TEST_F(DialogCallsTest, AnInnerDialogMayEndTheOuterOneWhichStopsWhenItRegainsControl) {
  HWND outer = NULLHANDLE;
  recorder_.react = [&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    if (msg == WM_INITDLG && outer == NULLHANDLE) {
      outer = hwnd;
      return true;
    }
    if (msg == WM_COMMAND && hwnd == outer && SHORT1FROMMP(mp1) == kStep) {
      recorder_.log.push_back("inner -> " + std::to_string(run(kInner)));
      return true;
    }
    if (msg == WM_COMMAND && hwnd != outer) {
      WinDismissDlg(outer, 9);
      WinDismissDlg(hwnd, 8);
      return true;
    }
    // The inner dialog's WM_INITDLG counts as handled; every other message goes to the default
    // procedure.
    return msg == WM_INITDLG;
  };
  steps_ = {command(kStep), command(DID_OK)};
  EXPECT_EQ(run(), 9u);
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"init", "command 503 from 1", "init",
                                                     "command 1 from 1", "inner -> 8"}));
}

// A missing template, whether a wrong id or a wrong module, fails before the procedure sees
// anything. With a template but no steps, the dialog gets "init" and then ends with DID_ERROR.
TEST_F(DialogCallsTest, NoTemplateOrNoUserGivesDidError) {
  EXPECT_EQ(run(4242), DID_ERROR);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recordingProcedure, 8, kDialog, nullptr),
            DID_ERROR);
  EXPECT_TRUE(recorder_.log.empty());
  EXPECT_EQ(run(), DID_ERROR);  // the back end has no step: the user is gone
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"init"}));
}

// With no finder set, module 0 falls back to the program's exported KelpoPmDialogTemplate below,
// which knows only kDialog.
TEST_F(DialogCallsTest, TheRunningProgramsOwnExportIsItsTemplateSource) {
  setTemplateFinder(nullptr);
  steps_ = {command(DID_OK)};
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recordingProcedure, 0, kDialog, nullptr), DID_OK);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recordingProcedure, 0, kInner, nullptr),
            DID_ERROR);  // the export answers no template for it
}

}  // namespace
}  // namespace kelpo::pm

// It has C linkage and sits outside the anonymous namespace, so it carries the plain external
// name; any id but kDialog gets null.
extern "C" const PMDLGTEMPLATE *KelpoPmDialogTemplate(ULONG idDlg) {
  return idDlg == kelpo::pm::kDialog ? &kelpo::pm::kTemplate : nullptr;
}
