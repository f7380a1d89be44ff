// The scripted back end end to end: the sample program run from action
// files, checked through its transcript, its output and its exit status.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "program_run.h"
#include "temp_dir.h"

namespace kelpo::pm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The outcome of one run of the sample program, together with the text of the transcript file that
// the scripted back end wrote during that run.
struct ScriptRun {
  kelpo::testing::ProgramRun run;
  std::string transcript;
};

class ScriptRunTest : public ::testing::Test {
 protected:
  // Writes `actions` to a file in the temporary directory and points KELPO_PM_SCRIPT and
  // KELPO_PM_TRANSCRIPT at it and at the transcript file. It then runs the sample program with
  // `mode` as its only argument, or with no argument when `mode` is empty. Afterwards it reads
  // whatever transcript was written; if none was written, the stream fails and the transcript
  // stays empty.
  ScriptRun runSample(const std::string &actions, const std::string &mode = "") {
    std::string script = dir_.write("actions", actions);
    std::string transcript = dir_.file("transcript");
    // The variables are set before the run so that the program started next finds them in its
    // environment.
    setenv("KELPO_PM_SCRIPT", script.c_str(), 1);
    setenv("KELPO_PM_TRANSCRIPT", transcript.c_str(), 1);
    ScriptRun result;
    std::vector<std::string> args;
    if (!mode.empty()) args.push_back(mode);
    result.run = kelpo::testing::runProgram(KELPO_PM_SAMPLE, args, dir_.path());
    // The variables are cleared again so that a later test, such as the one without a terminal,
    // does not inherit a script.
    unsetenv("KELPO_PM_SCRIPT");
    unsetenv("KELPO_PM_TRANSCRIPT");
    std::ifstream in(transcript);
    std::ostringstream text;
    text << in.rdbuf();
    result.transcript = text.str();
    return result;
  }

  kelpo::testing::TempDir dir_{"kelpo_pm"};
};

TEST_F(ScriptRunTest, TranscriptShowsTheDialogAfterInitAndAtDismissal) {
  ScriptRun r = runSample("# name it\n\ntype 101 abcdefghijk\nclick 122\npress 1\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
  EXPECT_EQ(r.transcript,
            "dialog 100 \"Sample\" opened\n"
            "field 100.101 = \"initial-name\"\n"  // the program's text is kept whole
            "list 100.110 = \"Apple\" | \"banana\" | \"cherry\" selected 1\n"
            "check 100.120 = 0\n"
            "check 100.121 = 0\n"
            "check 100.122 = 1\n"
            "action 3: type 101 abcdefghijk\n"
            "action 4: click 122\n"
            "action 5: press 1\n"
            "field 100.101 = \"abcdefgh\"\n"  // typing stops at the limit of 8
            "list 100.110 = \"Apple\" | \"banana\" | \"cherry\" selected 1\n"
            "check 100.120 = 1\n"
            "check 100.121 = 0\n"
            "check 100.122 = 1\n"
            "dialog 100 dismissed 1\n");
  // The sample program reports the field's final text and the dialog's result on standard error.
  EXPECT_THAT(r.run.err, HasSubstr("name = abcdefgh\nresult 1\n"));
}

// Clicking 121 checks it and clears 122. Closing then dismisses the dialog with 2.
TEST_F(ScriptRunTest, RadioButtonsOfAGroupUncheckEachOther) {
  ScriptRun r = runSample("click 121\nclose\n");
  EXPECT_THAT(r.transcript, HasSubstr("check 100.120 = 1\ncheck 100.121 = 1\n"
                                      "check 100.122 = 0\ndialog 100 dismissed 2\n"));
}

// A close action dismisses the dialog with 2, which is the same result the program prints.
TEST_F(ScriptRunTest, CloseBecomesCancel) {
  ScriptRun r = runSample("close\n");
  EXPECT_EQ(r.run.exitCode, 0);
  EXPECT_THAT(r.transcript, HasSubstr("action 1: close\n"));
  EXPECT_THAT(r.transcript, HasSubstr("dialog 100 dismissed 2\n"));
  EXPECT_THAT(r.run.err, HasSubstr("result 2\n"));
}

// "open 110 cherry" selects the third item and then enters it. This opens the nested dialog 200,
// whose field starts as "cherry". In the transcript, a quote is written as \" and a backslash as
// \\, so x"y\z appears as x\"y\\z. "press 1" ends the nested dialog and "press 2" ends the outer
// one.
TEST_F(ScriptRunTest, OpenSelectsThenEntersAndThePostedCommandRunsANestedDialog) {
  ScriptRun r = runSample("open 110 cherry\ntype 201 x\"y\\z\npress 1\npress 2\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
  EXPECT_THAT(r.transcript, HasSubstr("action 1: open 110 cherry\n"
                                      "dialog 200 \"Nested\" opened\n"
                                      "field 200.201 = \"cherry\"\n"
                                      "action 2: type 201 x\\\"y\\\\z\n"
                                      "action 3: press 1\n"
                                      "field 200.201 = \"x\\\"y\\\\z\"\n"
                                      "dialog 200 dismissed 1\n"
                                      "action 4: press 2\n"));
  // The selection's notification came before the Enter.
  EXPECT_THAT(r.run.err, HasSubstr("selected 2\nnested -> 1\nresult 2\n"));
}

// In the "empty" mode the nested dialog is opened directly. A cancel posted during its
// initialisation ends it before any action is read, so an empty script is enough. Its field is
// shown twice: once at opening and once at dismissal.
TEST_F(ScriptRunTest, APostedCancelFromInitEndsTheDialogBeforeAnyAction) {
  ScriptRun r = runSample("", "empty");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
  EXPECT_EQ(r.transcript,
            "dialog 200 \"Nested\" opened\n"
            "field 200.201 = \"\"\n"
            "field 200.201 = \"\"\n"
            "dialog 200 dismissed 2\n");
}

// The message box is answered "no", and the program prints the code it got back. The first file
// dialog returns a path that contains a space. The second is cancelled and reports an empty name.
TEST_F(ScriptRunTest, MessageBoxAndFileDialog) {
  ScriptRun r = runSample(
      "press 131\nanswer no\npress 132\nfile /tmp/lib x.so\n"
      "press 132\nfile cancel\npress 2\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
  EXPECT_THAT(r.transcript,
              HasSubstr("action 2: answer no\n"
                        "message box \"Sample\" \"Really remove it?\\nIt is gone then.\" "
                        "style 0x4114 -> no\n"));
  EXPECT_THAT(r.transcript,
              HasSubstr("file dialog \"Pick a file\" \"start.so\" -> /tmp/lib x.so\n"));
  EXPECT_THAT(r.transcript, HasSubstr("file dialog \"Pick a file\" \"start.so\" -> cancel\n"));
  EXPECT_THAT(r.run.err, HasSubstr("ask -> 7\nfile -> shown 1 /tmp/lib x.so\nfile -> shown 2 \n"));
}

// "press 133" opens dialog 300, whose template comes from a separate module rather than from the
// program.
TEST_F(ScriptRunTest, ADriversDialogComesFromItsOwnModule) {
  ScriptRun r = runSample("press 133\npress 1\npress 2\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
  EXPECT_THAT(r.transcript, HasSubstr("dialog 300 \"Module\" opened\n"
                                      "field 300.301 = \"from the module\"\n"));
  EXPECT_THAT(r.run.err, HasSubstr("module dialog -> 1\n"));
}

// Without a script and without a terminal (standard input and output are
// files here) nothing can ask the user: the calls fail and say why.
TEST(NoTerminal, DialogsAndMessageBoxesFailClearly) {
  // With KELPO_PM_SCRIPT unset, the terminal back end is chosen, and with no terminal it reports
  // itself unavailable.
  kelpo::testing::TempDir dir("kelpo_pm");
  unsetenv("KELPO_PM_SCRIPT");
  const char *message =
      "kelpo pm: no terminal for the dialog; set KELPO_PM_SCRIPT to run it from a script\n";
  kelpo::testing::ProgramRun dialog = kelpo::testing::runProgram(KELPO_PM_SAMPLE, {}, dir.path());
  EXPECT_EQ(dialog.exitCode, 0);
  // The reason is printed once, followed by the result the program got back from the failed
  // dialog.
  EXPECT_EQ(dialog.err, std::string(message) + "result 65535\n");
  kelpo::testing::ProgramRun box = kelpo::testing::runProgram(KELPO_PM_SAMPLE, {"box"}, dir.path());
  EXPECT_EQ(box.err, std::string(message) + "box -> 65535\n");
  kelpo::testing::ProgramRun file =
      kelpo::testing::runProgram(KELPO_PM_SAMPLE, {"file"}, dir.path());
  EXPECT_EQ(file.err, std::string(message) + "file -> not shown 0 \n");
}

// A FIFO as the script blocked the open, /dev/zero was read without end:
// only a regular file is read. Run under timeout(1), so that a regression
// fails instead of hanging.
TEST(ScriptFile, WhatIsNoRegularFileEndsTheProgramAtOnce) {
  kelpo::testing::TempDir dir("kelpo_pm");
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The three scripts are a device that never ends, a FIFO, and a directory; none of them is a
  // regular file.
  for (const std::string &script : {std::string("/dev/zero"), fifo, dir.path()}) {
    setenv("KELPO_PM_SCRIPT", script.c_str(), 1);
    // timeout(1) passes the program's own exit status through, so 125 comes from the program; a
    // run cut off after 20 seconds ends with a different status.
    kelpo::testing::ProgramRun run =
        kelpo::testing::runProgram("/usr/bin/timeout", {"20", KELPO_PM_SAMPLE}, dir.path());
    unsetenv("KELPO_PM_SCRIPT");
    EXPECT_EQ(run.exitCode, 125) << script;
    EXPECT_THAT(run.err,
                HasSubstr("kelpo pm: cannot read script " + script + ": not a regular file\n"));
  }
}

// Each case: the script, and what standard error must say; exit status 125.
TEST_F(ScriptRunTest, ScriptsThatDoNotFitEndTheProgram) {
  // An empty `mode` runs the program without an argument. `message` only has to appear somewhere
  // in standard error.
  const struct {
    const char *actions;
    const char *mode;
    const char *message;
  } cases[] = {
      {"", "", "ran out of actions while dialog 100 \"Sample\" waits"},
      {"press 131\n", "", "ran out of actions while message box \"Sample\" waits"},
      {"", "file", "ran out of actions while file dialog \"Pick a file\" waits"},
      {"answer yes\n", "", "line 1: \"answer yes\" does not fit: dialog 100 \"Sample\" waits"},
      {"press 131\nanswer ok\n", "",
       "line 2: \"answer ok\" does not fit: the message box has no such button"},
      {"\npress 131\npress 1\n", "",
       "line 3: \"press 1\" does not fit: message box \"Sample\" waits"},
      {"press 101\n", "", "line 1: \"press 101\" does not fit: no push button there"},
      {"type 999 x\n", "", "no entry field there"},
      {"select 110 Durian\n", "", "the list box has no such item"},
      {"click 1\n", "", "no check box or radio button there"},
      {"file cancel\n", "box", "does not fit: message box \"Sample\" waits"},
      {"close\nfrobnicate 1\n", "", "line 2: unknown action \"frobnicate\""},
      {"press one\n", "", "line 1: expected a control id"},
  };
  for (const auto &c : cases) {
    ScriptRun r = runSample(c.actions, c.mode);
    EXPECT_EQ(r.run.exitCode, 125) << c.actions;
    EXPECT_THAT(r.run.err, HasSubstr(c.message)) << c.actions;
    EXPECT_THAT(r.run.err, HasSubstr("kelpo pm: script ")) << c.actions;
  }
}

}  // namespace
}  // namespace kelpo::pm
