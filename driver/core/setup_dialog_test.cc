// The setup dialog as the configuration manager runs it: each case starts
// kelpo_setup_caller, which loads a built driver library and calls its
// SQLAllocEnv, SQLAllocConnect and SQLDriverSetup, with the dialog layer's
// scripted back end playing the user. Checked: the transcript of the dialog
// and the entry's keys afterwards, for both driver libraries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace {

using kelpo::testing::ProgramRun;
using kelpo::testing::runProgram;
using kelpo::testing::TempDir;

std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// What one run of the dialog left behind.
struct SetupRun {
  ProgramRun program;
  std::vector<std::string> transcript;
};

struct Driver {
  const char *label;  // in the test's name
  const char *path;
  const char *name;  // as its trace lines show it
};

class SetupDialog : public ::testing::TestWithParam<Driver> {
 protected:
  // Runs SQLDriverSetup of the driver under test on an entry with `keys`
  // (key=value), the user doing what `script` says.
  SetupRun run(const std::string &script, const std::vector<std::string> &keys) {
    const std::string scriptPath = dir_.write("actions", script);
    const std::string transcriptPath = dir_.file("transcript");
    setenv("KELPO_PM_SCRIPT", scriptPath.c_str(), 1);
    setenv("KELPO_PM_TRANSCRIPT", transcriptPath.c_str(), 1);
    setenv("KELPO_TRACE", "2", 1);
    std::vector<std::string> args{GetParam().path};
    args.insert(args.end(), keys.begin(), keys.end());
    SetupRun result{runProgram(KELPO_SETUP_CALLER, args, dir_.path()), {}};
    unsetenv("KELPO_PM_SCRIPT");
    unsetenv("KELPO_PM_TRANSCRIPT");
    unsetenv("KELPO_TRACE");
    result.transcript = linesOf(readFile(transcriptPath));
    return result;
  }

  TempDir dir_{"kelpo_setup_dialog"};
};

TEST_P(SetupDialog, OkayStoresTheEditedFields) {
  SetupRun run = this->run("type 10003 ann\ntype 10001 sales\npress 1\n",
                           {"driver=/opt/kelpo/x.so", "dsn=joe.test@dbhost", "comment=kept"});
  ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
  EXPECT_EQ(run.program.out,
            "rc 0\n"
            "key driver=/opt/kelpo/x.so\n"
            "key dsn=ann.sales@dbhost\n"
            "key comment=kept\n");
  EXPECT_EQ(run.transcript, (std::vector<std::string>{
                                "dialog 10000 \"mSQL Adv. Setup\" opened",
                                "field 10000.10003 = \"joe\"",
                                "field 10000.10001 = \"test\"",
                                "field 10000.10002 = \"dbhost\"",
                                "action 1: type 10003 ann",
                                "action 2: type 10001 sales",
                                "action 3: press 1",
                                "field 10000.10003 = \"ann\"",
                                "field 10000.10001 = \"sales\"",
                                "field 10000.10002 = \"dbhost\"",
                                "dialog 10000 dismissed 1",
                            }));
  const std::string prefix = std::string("[") + GetParam().name + "]";
  EXPECT_NE(run.program.err.find("  " + prefix + "                 hwnd      =     1\n"),
            std::string::npos)
      << run.program.err;
  EXPECT_NE(run.program.err.find("< " + prefix + "[SQLDriverSetup] SQL_SUCCESS\n"),
            std::string::npos)
      << run.program.err;
}

TEST_P(SetupDialog, CancelAndCloseChangeNothing) {
  for (const char *leave : {"press 2\n", "close\n"}) {
    SCOPED_TRACE(leave);
    SetupRun run = this->run(std::string("type 10001 other\ntype 10002 elsewhere\n") + leave,
                             {"dsn=joe.test@dbhost"});
    ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
    EXPECT_EQ(run.program.out, "rc 0\nkey dsn=joe.test@dbhost\n");
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_EQ(run.transcript.back(), "dialog 10000 dismissed 0");
  }
}

TEST_P(SetupDialog, EntryWithoutKeysClosesAtOnce) {
  // No actions: waiting for the user would end the caller with status 125.
  SetupRun run = this->run("", {});
  ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
  EXPECT_EQ(run.program.out, "rc 0\n");
  ASSERT_FALSE(run.transcript.empty());
  EXPECT_EQ(run.transcript.front(), "dialog 10000 \"mSQL Adv. Setup\" opened");
  EXPECT_EQ(run.transcript.back(), "dialog 10000 dismissed 0");
  for (const std::string &line : run.transcript)
    EXPECT_EQ(line.rfind("action", 0), std::string::npos);
}

TEST_P(SetupDialog, MissingDsnKeyIsAppendedOnOkay) {
  SetupRun run = this->run("type 10001 test\npress 1\n", {"driver=/opt/kelpo/x.so", "DSN=x"});
  ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
  EXPECT_EQ(run.program.out, "rc 0\nkey driver=/opt/kelpo/x.so\nkey DSN=x\nkey dsn=test\n");
}

TEST_P(SetupDialog, DotInTheHostOfAValueWithoutUserGoesBackUnchanged) {
  SetupRun run = this->run("press 1\n", {"dsn=test@db.example.org"});
  ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
  EXPECT_EQ(run.program.out, "rc 0\nkey dsn=test@db.example.org\n");
  ASSERT_GE(run.transcript.size(), 4u);
  EXPECT_EQ(run.transcript[1], "field 10000.10003 = \"test@db\"");
  EXPECT_EQ(run.transcript[2], "field 10000.10001 = \"example.org\"");
  EXPECT_EQ(run.transcript[3], "field 10000.10002 = \"\"");
}

// Users type at most 32 characters into a field without a limit of its own;
// longer parts the entry already holds go back whole.
TEST_P(SetupDialog, LongPartsGoBackWhole) {
  const std::string value =
      std::string(60, 'u') + "." + std::string(90, 'd') + "@" + std::string(100, 'h');
  SetupRun run = this->run("press 1\n", {"dsn=" + value});
  ASSERT_EQ(run.program.exitCode, 0) << run.program.err;
  EXPECT_EQ(run.program.out, "rc 0\nkey dsn=" + value + "\n");
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, SetupDialog,
                         ::testing::Values(Driver{"kelpodr2", KELPO_DRIVER2_PATH, "mSQL 2.x"},
                                           Driver{"kelpodr1", KELPO_DRIVER1_PATH, "mSQL 1.x"}),
                         [](const ::testing::TestParamInfo<Driver> &info) {
                           return std::string(info.param.label);
                         });

}  // namespace
