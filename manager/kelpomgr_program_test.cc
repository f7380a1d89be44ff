// The built kelpomgr, driven through the scripted dialogs: what it writes to
// Kelpo.INI, what it shows and how it exits.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace {

using kelpo::testing::ProgramRun;
using kelpo::testing::TempDir;

// The exit codes these tests expect from kelpomgr: the file was written, there was no file to work
// on, a write failed, or the run ended without writing, through Abort or because nobody could be
// asked.
constexpr int kExitWritten = 0;
constexpr int kExitNoFile = 1;
constexpr int kExitWriteFailed = 2;
constexpr int kExitAborted = 3;

// Read in binary mode, so CR LF line ends arrive as they are in the file; a file that cannot be
// opened reads as an empty string.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Splits at LF only: a line that ended in CR LF keeps its CR, and a last line without an end is
// kept as well.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True only when a whole line equals `line`; a line that merely contains it does not count.
bool hasLine(const std::string &text, const std::string &line) {
  for (const std::string &each : linesOf(text)) {
    if (each == line) return true;
  }
  return false;
}

// The lines of a file as kelpomgr writes them, CR LF ended.
std::string iniText(const std::vector<std::string> &lines) {
  // Every line gets CR LF, the last one too, so an empty list gives an empty string, as Close
  // writes for no entries.
  std::string text;
  for (const std::string &line : lines) text += line + "\r\n";
  return text;
}

std::string key(const std::string &name, const std::string &value) {
  // Eight blanks, the name, " = " and the value; an empty value still leaves the blank after the
  // equals sign, as in "comment = ".
  return "        " + name + " = " + value;
}

std::string messageBox(const std::string &caption, const std::string &text, const char *style,
                       const char *answer) {
  // The transcript line for a message box: caption and text in double quotes, the style as the
  // hexadecimal digits written after 0x, and the script's answer after ->.
  return "message box \"" + caption + "\" \"" + text + "\" style 0x" + style + " -> " + answer;
}

// One run of kelpomgr: the actions it is given, what it showed.
struct ManagerRun {
  int exitCode;
  // The transcript file's content after the run; empty when the run wrote none, since runOn
  // removes the old file first.
  std::string transcript;
  std::string out;
  std::string err;
};

class KelpomgrTest : public ::testing::Test {
 protected:
  // Runs kelpomgr on `ini` (by default Kelpo.INI in the test's directory)
  // with the user's `actions`.
  ManagerRun run(const std::string &actions, const std::vector<std::string> &args = {}) {
    // Runs on the fixture's Kelpo.INI; runOn takes any other path, such as one in a missing or
    // read-only directory.
    return runOn(ini_, actions, args);
  }
  ManagerRun runOn(const std::string &ini, const std::string &actions,
                   const std::vector<std::string> &args = {},
                   const std::string &program = KELPOMGR_PROGRAM) {
    // Removed before each run, so a run that writes no transcript reads back as empty rather than
    // as the previous run's lines.
    const std::string transcript = dir_.file("transcript");
    std::remove(transcript.c_str());
    // The three variables are set in this process and inherited by the child; they stay set for
    // the next run in the same test until they are overwritten.
    setenv("KELPO_INI", ini.c_str(), 1);
    // The script goes into a file named actions in the test's directory, replacing the previous
    // run's script; the variable holds its path.
    setenv("KELPO_PM_SCRIPT", dir_.write("actions", actions).c_str(), 1);
    setenv("KELPO_PM_TRANSCRIPT", transcript.c_str(), 1);
    const ProgramRun run = kelpo::testing::runProgram(program, args, dir_.path());
    // A sanitizer's report would hide behind an exit code the test expects;
    // a child that ran a misbehaving library may report its own end.
    if (!childMayReport_) {
      EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    }
    // The transcript is read after the child has ended, so it holds every line that run wrote.
    return {run.exitCode, readFile(transcript), run.out, run.err};
  }
  std::string writeIni(const std::string &content) { return dir_.write("Kelpo.INI", content); }
  std::string iniContent() const { return readFile(ini_); }

  // Declared before ini_, so the directory exists when ini_ is built from it; members are set up
  // in declaration order.
  TempDir dir_{"kelpomgr"};
  std::string ini_ = dir_.file("Kelpo.INI");
  // Turns off the sanitizer check above; MisbehavingLibraryTest sets it, because its children load
  // libraries that crash on purpose.
  bool childMayReport_ = false;
};

// ---- start and end --------------------------------------------------------------

constexpr char kCreateQuestion[] =
    "can't find the Kelpo.INI file or file is empty - shall I create an new (empty) file?";

TEST_F(KelpomgrTest, NoFileAndNoNewOneEndsWithoutWriting) {
  // The script's only action answers no to the question about creating the file, so the run ends
  // with code 1 before the main dialog 1000 opens.
  const ManagerRun result = run("answer no\n");
  EXPECT_EQ(result.exitCode, kExitNoFile);
  EXPECT_FALSE(std::filesystem::exists(ini_));
  EXPECT_TRUE(
      hasLine(result.transcript, messageBox("Kelpomgr V 1.00.5", kCreateQuestion, "4114", "no")))
      << result.transcript;
  EXPECT_EQ(result.transcript.find("dialog 1000"), std::string::npos);
}

TEST_F(KelpomgrTest, FileOfCommentsOnlyCountsAsNoFile) {
  // A file with only a comment and an empty line gives no entries and counts as missing; answering
  // no leaves its bytes exactly as they were.
  writeIni("# nothing here\r\n\r\n");
  EXPECT_EQ(run("answer no\n").exitCode, kExitNoFile);
  EXPECT_EQ(iniContent(), "# nothing here\r\n\r\n");
}

TEST_F(KelpomgrTest, NewFileThenCloseWritesAnEmptyFile) {
  // Yes starts an empty list and press 1 closes the main dialog, which writes a file with no bytes
  // and ends with code 0.
  const ManagerRun result = run("answer yes\npress 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.err;
  ASSERT_TRUE(std::filesystem::exists(ini_));
  EXPECT_EQ(iniContent(), "");
  EXPECT_TRUE(hasLine(result.transcript, "dialog 1000 \"Kelpomgr\" opened")) << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript, "dialog 1000 dismissed 1")) << result.transcript;
}

// Mixes CR LF and LF line ends, an indented upper-case key, text after a section's ] and a key the
// setup dialog does not know, so Close has something to bring into the standard form and Abort
// something to leave alone.
constexpr char kHandMadeFile[] =
    "# made by hand\r\n"
    "[zeta]\r\n"
    "  Driver=/opt/zeta.so\r\n"
    "  comment = last one\r\n"
    "[alpha]   text after the bracket\n"
    "driver = /opt/alpha.so\n"
    "handmade = keep me\n";

TEST_F(KelpomgrTest, AbortLeavesTheFileAsItWas) {
  // Whatever was edited, added or deleted before: Abort, or the system
  // menu's Close, which acts as Abort.
  for (const char *leave : {"press 2\n", "close\n"}) {
    writeIni(kHandMadeFile);
    // Adds an entry named added, changes alpha's comment in its setup, and deletes zeta with yes,
    // so every kind of edit is pending when the run is left.
    const ManagerRun result = run(std::string("press 1001\ntype 1107 added\npress 1\n"
                                              "select 1003 alpha\npress 1004\n"
                                              "type 1102 changed\npress 1\n"
                                              "select 1003 zeta - last one\npress 1002\n"
                                              "answer yes\n") +
                                  leave);
    // Code 3 and the main dialog dismissed with 0 for both ways out; the file still has its
    // hand-made bytes, although all three edits were made in the list.
    EXPECT_EQ(result.exitCode, kExitAborted) << leave << result.transcript;
    EXPECT_EQ(iniContent(), kHandMadeFile) << leave;
    EXPECT_TRUE(hasLine(result.transcript, "dialog 1000 dismissed 0")) << result.transcript;
  }
}

TEST_F(KelpomgrTest, CloseWritesWhatWasReadInTheStandardForm) {
  writeIni(kHandMadeFile);
  // Without any edit, Close writes every entry and key it read, the hand-made key too, lower-cased
  // and indented. The comment line and the text after ] are gone, and the entries stay in file
  // order, not sorted.
  EXPECT_EQ(run("press 1\n").exitCode, kExitWritten);
  EXPECT_EQ(iniContent(),
            iniText({"[zeta]", key("driver", "/opt/zeta.so"), key("comment", "last one"), "[alpha]",
                     key("driver", "/opt/alpha.so"), key("handmade", "keep me")}));
}

TEST_F(KelpomgrTest, FailedWriteEndsWithCodeTwo) {
  // The directory is given as the path of Kelpo.INI in the second run.
  const std::string directory = dir_.file("a_directory");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  // Neither a file in a missing directory nor a directory can be written.
  for (const std::string &ini : {dir_.file("missing/Kelpo.INI"), directory}) {
    const ManagerRun result =
        runOn(ini, "answer yes\npress 1001\ntype 1107 lost\npress 1\npress 1\nanswer ok\n");
    EXPECT_EQ(result.exitCode, kExitWriteFailed) << ini << "\n" << result.err;
    EXPECT_TRUE(hasLine(result.transcript,
                        messageBox("Kelpomgr", "can't write the Kelpo.INI file", "4040", "ok")))
        << result.transcript;
  }
}

// A FIFO as Kelpo.INI blocked the open, /dev/zero was read until memory ran
// out. Whatever is no regular file is named with the reason, counts as no
// file, and is never replaced (as root, /dev/zero would be). Run under
// timeout(1), so that a regression fails instead of hanging.
TEST_F(KelpomgrTest, WhatIsNoRegularFileIsNamedAndLeftAlone) {
  const std::string fifo = dir_.file("fifo");
  // Made here so the test can check, after the runs, that kelpomgr left it a FIFO and did not
  // replace it with a regular file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string directory = dir_.file("a_directory");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  // Yes to a new file on the FIFO, then Close: the write fails with code 2. The other two paths
  // answer no to the new-file question and end with code 1.
  const struct {
    std::string ini;
    const char *actions;
    int exitCode;
  } cases[] = {
      {"/dev/zero", "answer no\n", kExitNoFile},
      {fifo, "answer yes\npress 1\nanswer ok\n", kExitWriteFailed},
      {directory, "answer no\n", kExitNoFile},
  };
  for (const auto &c : cases) {
    // Set by hand rather than through runOn, because the program started is timeout with kelpomgr
    // as its argument; a hang ends after 20 seconds with timeout's own code, which no case
    // expects.
    setenv("KELPO_INI", c.ini.c_str(), 1);
    setenv("KELPO_PM_SCRIPT", dir_.write("actions", c.actions).c_str(), 1);
    setenv("KELPO_PM_TRANSCRIPT", dir_.file("transcript").c_str(), 1);
    const ProgramRun program =
        kelpo::testing::runProgram("/usr/bin/timeout", {"20", KELPOMGR_PROGRAM}, dir_.path());
    EXPECT_EQ(program.exitCode, c.exitCode) << c.ini << "\n" << program.err;
    // stderr names the path exactly as KELPO_INI gave it, followed by the reason.
    EXPECT_NE(program.err.find("kelpomgr: Kelpo.INI " + c.ini + ": not a regular file\n"),
              std::string::npos)
        << program.err;
  }
  struct stat info;
  ASSERT_EQ(stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(KelpomgrTest, ReadOnlyDirectoryCannotBeWritten) {
  // Under root the directory's mode would not stop the write, so the failure this test expects
  // could not happen.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  const std::string directory = dir_.file("read_only");
  ASSERT_EQ(mkdir(directory.c_str(), 0500), 0);
  const ManagerRun result = runOn(directory + "/Kelpo.INI", "answer yes\npress 1\nanswer ok\n");
  // The mode is given back right after the run, so the temporary directory can be removed
  // afterwards.
  chmod(directory.c_str(), 0700);
  EXPECT_EQ(result.exitCode, kExitWriteFailed);
  EXPECT_TRUE(hasLine(result.transcript,
                      messageBox("Kelpomgr", "can't write the Kelpo.INI file", "4040", "ok")));
}

TEST_F(KelpomgrTest, FileEndingInLoneCrsKeepsEveryEntry) {
  // Every line ends in a lone CR and no LF appears at all; both entries and all their keys must
  // reach the written file.
  writeIni("[a]\rk=v\r[b]\rk=w\r");
  const ManagerRun result = run("press 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.err;
  EXPECT_EQ(iniContent(), iniText({"[a]", key("k", "v"), "[b]", key("k", "w")}));
}

TEST_F(KelpomgrTest, LongLinesComeBackWholeAndAnUntouchedFileByteForByte) {
  // 13 + 287 + 3 = 303 characters, more than the 255 that a field holds.
  const std::string path = "/opt/drivers/" + std::string(287, 'd') + ".so";
  const std::string file = iniText(
      {"[long]", key("driver", path), key("comment", "a note"), "[other]", key("driver", "/o.so")});
  writeIni(file);
  // First run, nothing edited: the bytes written are the bytes read, the long path included.
  ManagerRun result = run("press 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  EXPECT_EQ(iniContent(), file);

  // Another entry edited; the long one renamed and stored by Okay with the
  // path field as it showed it, its first 255 characters.
  result =
      run("select 1003 other\npress 1004\ntype 1102 c\npress 1\n"
          "select 1003 long - a note\npress 1004\ntype 1107 renamed\npress 1\npress 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript, "field 1100.1104 = \"" + path.substr(0, 255) + "\""))
      << result.transcript;
  // Okay stored 255 characters that still begin like the kept path, and no other driver value
  // begins alike, so after the rename the whole path is written. Both edited entries come back
  // with their keys in the setup's order: comment, trace, driver.
  EXPECT_EQ(iniContent(), iniText({"[renamed]", key("comment", "a note"), key("trace", "off"),
                                   key("driver", path), "[other]", key("comment", "c"),
                                   key("trace", "off"), key("driver", "/o.so")}));
}

// A full disk (a file size limit, its signal ignored) and a read-only file
// or directory: Close fails with code 2 and says so, and the old file stays
// whole. Run as a user whose file modes count (nobody, under root).
TEST_F(KelpomgrTest, FullDiskAndReadOnlyWritesKeepTheOldFile) {
  // Larger than the limit; the transcript stays under it.
  const std::string oldFile =
      iniText({"[old]", key("driver", "/old.so"), key("note", std::string(5000, 'n'))});
  // Kept apart from the test's own directory so its mode can be lowered while the test directory
  // stays writable; after each case it must hold Kelpo.INI alone.
  const std::string readOnly = dir_.file("read_only");
  ASSERT_EQ(mkdir(readOnly.c_str(), 0700), 0);
  struct Case {
    const char *what;
    std::string ini;
    mode_t fileMode;
    mode_t directoryMode;
    bool fullDisk;
  } cases[] = {
      {"full disk", ini_, 0644, 0700, true},
      {"full disk, read-only directory", readOnly + "/Kelpo.INI", 0644, 0500, true},
      {"read-only file", ini_, 0444, 0700, false},
      {"read-only file in a read-only directory", readOnly + "/Kelpo.INI", 0444, 0500, false},
  };
  // Forty new entries: larger than the limit, and than the old file.
  std::string added;
  for (int i = 0; i < 40; ++i)
    added += "press 1001\ntype 1107 n" + std::to_string(i) + "\npress 1\n";
  // sh -c runs this with "sh" as $0 and full or - as $1; shift drops that word and exec runs the
  // rest. An ignored XFSZ stays ignored across exec, so a write past the size limit fails with an
  // error instead of ending the process, and ulimit -f 2 applies only to the full-disk cases.
  const std::string script = "trap '' XFSZ; [ \"$1\" = full ] && ulimit -f 2; shift; exec \"$@\"";
  std::vector<std::string> runAs;
  // Under root, setpriv runs kelpomgr as uid and gid 65534 with no supplementary groups, so that
  // file and directory modes decide what it may write.
  if (geteuid() == 0) runAs = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (const Case &c : cases) {
    // Made writable at the start of each case, so the old file can be put back whatever mode the
    // last case left.
    ASSERT_EQ(chmod(readOnly.c_str(), 0700), 0);
    dir_.write("Kelpo.INI", oldFile);
    std::ofstream(readOnly + "/Kelpo.INI", std::ios::binary) << oldFile;
    if (geteuid() == 0) {
      // Handed to the id the child will run as: both directories, both copies of the old file, and
      // the actions file, written empty here so that it exists to be handed over.
      for (const std::string &path :
           {dir_.path(), readOnly, ini_, readOnly + "/Kelpo.INI", dir_.write("actions", "")}) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
      }
    }
    ASSERT_EQ(chmod(c.ini.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(readOnly.c_str(), c.directoryMode), 0);
    // For full the command becomes sh -c script sh full, then setpriv and its options under root,
    // then kelpomgr; the shell sets the limit and execs what follows the dropped word.
    std::vector<std::string> args = {"-c", script, "sh", c.fullDisk ? "full" : "-"};
    args.insert(args.end(), runAs.begin(), runAs.end());
    args.push_back(KELPOMGR_PROGRAM);
    // Full-disk cases edit nothing, since the old file is already larger than the limit and
    // rewriting it fails. The other cases add an entry named new first. Every case then closes and
    // answers ok to the error box.
    const ManagerRun result = runOn(c.ini,
                                    (c.fullDisk ? "" : "press 1001\ntype 1107 new\npress 1\n") +
                                        std::string("press 1\nanswer ok\n"),
                                    args, "/bin/sh");
    // The directory's mode is given back before the checks, so it can be cleaned up whatever they
    // find.
    ASSERT_EQ(chmod(readOnly.c_str(), 0700), 0);
    EXPECT_EQ(result.exitCode, kExitWriteFailed) << c.what << "\n" << result.err;
    EXPECT_TRUE(hasLine(result.transcript,
                        messageBox("Kelpomgr", "can't write the Kelpo.INI file", "4040", "ok")))
        << c.what << "\n"
        << result.transcript;
    // Compared with == inside EXPECT_TRUE, so a failure prints the message and not the
    // 5000-character file.
    EXPECT_TRUE(readFile(c.ini) == oldFile) << c.what << ": the old file changed";
    // Only Kelpo.INI, put there before every case, may be in the read-only directory, so no file
    // made while writing is left over, whichever path the case used.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(readOnly),
                            std::filesystem::directory_iterator()),
              1)
        << c.what << ": no file is left behind";
  }
}

TEST_F(KelpomgrTest, WithoutAUserNothingIsWritten) {
  // No script and no terminal: the dialogs cannot ask anybody.
  writeIni("[kept]  as it is\n");
  setenv("KELPO_INI", ini_.c_str(), 1);
  unsetenv("KELPO_PM_SCRIPT");
  unsetenv("KELPO_PM_TRANSCRIPT");
  const ProgramRun withFile = kelpo::testing::runProgram(KELPOMGR_PROGRAM, {}, dir_.path());
  EXPECT_EQ(withFile.exitCode, kExitAborted) << withFile.err;
  EXPECT_EQ(iniContent(), "[kept]  as it is\n");

  // Without the file, the question about creating one cannot be answered either, so the run ends
  // with code 1 and creates nothing.
  std::remove(ini_.c_str());
  const ProgramRun withoutFile = kelpo::testing::runProgram(KELPOMGR_PROGRAM, {}, dir_.path());
  EXPECT_EQ(withoutFile.exitCode, kExitNoFile) << withoutFile.err;
  EXPECT_FALSE(std::filesystem::exists(ini_));
}

TEST_F(KelpomgrTest, HelpPrintsUsageAndTouchesNothing) {
  // The help run is given a script and the fixture's path, yet it writes no transcript and no
  // Kelpo.INI, so --help is handled before any dialog or file.
  const ManagerRun help = run("press 1\n", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("KELPO_INI"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("KELPO_PM_SCRIPT"), std::string::npos);
  EXPECT_NE(help.out.find("Exit codes"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(ini_));
  EXPECT_EQ(help.transcript, "");

  const ManagerRun unknown = run("press 1\n", {"--frobnicate"});
  // An unknown option ends with 64 and a usage note on stderr, also before any file is made.
  EXPECT_EQ(unknown.exitCode, 64);
  EXPECT_NE(unknown.err.find("usage"), std::string::npos) << unknown.err;
  EXPECT_FALSE(std::filesystem::exists(ini_));
}

// ---- the main dialog ------------------------------------------------------------

constexpr char kThreeEntries[] =
    "[zeta]\n"
    "comment = last\n"
    "driver = /z.so\n"
    "[beta]\n"
    "driver = /b.so\n"
    "comment = note\n"
    "comment = second note\n"
    "handmade = from the editor\n"
    "[alpha]\n"
    "dsn = u.db@h\n";

TEST_F(KelpomgrTest, ListShowsNameAndCommentSorted) {
  // The file lists zeta, beta and alpha in that order. The list shows them sorted: an entry with a
  // comment appears as its name, " - " and its first comment, and one without appears as its name
  // alone. The first line is selected.
  writeIni(kThreeEntries);
  const ManagerRun result = run("press 2\n");
  EXPECT_TRUE(hasLine(result.transcript,
                      "list 1000.1003 = \"alpha\" | \"beta - note\" | \"zeta - last\" selected 0"))
      << result.transcript;
}

TEST_F(KelpomgrTest, SetupFindsTheEntryByItsNameAndOkayRebuildsItsKeys) {
  writeIni(kThreeEntries);
  // The list line is selected by its text, Setup opens dialog 1100, the new comment is typed into
  // 1102, and Okay stores it before Close writes the file.
  const ManagerRun result =
      run("select 1003 beta - note\npress 1004\n"
          "type 1102 edited\npress 1\npress 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript, "dialog 1100 \"Driver Setup\" opened"));
  // A later key of the same name wins in the fields.
  EXPECT_TRUE(hasLine(result.transcript, "field 1100.1107 = \"beta\"")) << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript, "field 1100.1102 = \"second note\""));
  EXPECT_TRUE(hasLine(result.transcript, "field 1100.1104 = \"/b.so\""));
  // The hand-made key is gone; the keys stand in their order.
  EXPECT_EQ(iniContent(), iniText({"[zeta]", key("comment", "last"), key("driver", "/z.so"),
                                   "[beta]", key("comment", "edited"), key("trace", "off"),
                                   key("driver", "/b.so"), "[alpha]", key("dsn", "u.db@h")}));
  // Back in the list, the same line is selected again.
  EXPECT_TRUE(
      hasLine(result.transcript,
              "list 1000.1003 = \"alpha\" | \"beta - edited\" | \"zeta - last\" selected 1"))
      << result.transcript;
}

TEST_F(KelpomgrTest, EnterOnAListItemOpensSetup) {
  writeIni(kThreeEntries);
  // Opening the list line starts the same setup as Setup does; the first press 2 cancels it and
  // the second aborts, so the run ends with code 3.
  const ManagerRun result = run("open 1003 zeta - last\npress 2\npress 2\n");
  EXPECT_EQ(result.exitCode, kExitAborted);
  EXPECT_TRUE(hasLine(result.transcript, "dialog 1100 \"Driver Setup\" opened"))
      << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript, "field 1100.1107 = \"zeta\""));
}

TEST_F(KelpomgrTest, DeleteAsksByNameAndRemovesOnYes) {
  writeIni(kThreeEntries);
  // zeta is kept by answering no and beta is removed by answering yes; each question's caption is
  // the entry's name.
  const ManagerRun result =
      run("select 1003 zeta - last\npress 1002\nanswer no\n"
          "select 1003 beta - note\npress 1002\nanswer yes\npress 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  const std::string question = "Shall I really remove this driver from the list?";
  EXPECT_TRUE(hasLine(result.transcript, messageBox("zeta", question, "4114", "no")))
      << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript, messageBox("beta", question, "4114", "yes")));
  EXPECT_EQ(iniContent(), iniText({"[zeta]", key("comment", "last"), key("driver", "/z.so"),
                                   "[alpha]", key("dsn", "u.db@h")}));
}

TEST_F(KelpomgrTest, NameHoldingTheSeparatorCannotBeFound) {
  // With no comment, the list shows this entry as "odd - name", and the box below is captioned
  // odd, the text before the separator, which no entry is named.
  writeIni("[odd - name]\ndriver = /o.so\n");
  const ManagerRun result =
      run("select 1003 odd - name\npress 1004\npress 1002\nanswer yes\nanswer ok\npress 1\n");
  // Neither Setup nor Delete reaches the entry: no setup dialog opens, a box says the driver was
  // not found, and Close writes the entry back unchanged.
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  EXPECT_EQ(result.transcript.find("dialog 1100"), std::string::npos) << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript,
                      messageBox("odd", "Driver could not be found in list!", "4040", "ok")))
      << result.transcript;
  EXPECT_EQ(iniContent(), iniText({"[odd - name]", key("driver", "/o.so")}));
}

TEST_F(KelpomgrTest, AddAppendsOnOkayAndNotOnCancel) {
  writeIni("[first]\n");
  // The first entry is typed and then cancelled, so only the second one, given a comment, a
  // driver, the stderr choice and a dsn, is appended after [first] by Okay and written by Close.
  const ManagerRun result =
      run("press 1001\ntype 1107 cancelled\npress 2\n"
          "press 1001\ntype 1107 added\ntype 1102 a note\ntype 1104 /a.so\n"
          "click 1109\ntype 1103 u.db@h\npress 1\npress 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  // Choosing stderr checked tracing.
  EXPECT_TRUE(hasLine(result.transcript, "check 1100.1108 = 1")) << result.transcript;
  // Okay writes the keys in its own order: comment, trace, tracefile, driver, dsn. In these tests
  // every entry stored by Okay has trace and driver keys, and comment and dsn only when they are
  // not empty.
  EXPECT_EQ(iniContent(),
            iniText({"[first]", "[added]", key("comment", "a note"), key("trace", "on"),
                     key("tracefile", "stderr"), key("driver", "/a.so"), key("dsn", "u.db@h")}));
}

TEST_F(KelpomgrTest, TracingNotCheckedWritesNoTraceFile) {
  // 1110 is clicked and shown checked, then 1108 is clicked; the entry gets trace = off, no
  // tracefile key and an empty driver, and no comment or dsn, since none was typed.
  const ManagerRun result =
      run("answer yes\npress 1001\ntype 1107 quiet\nclick 1110\nclick 1108\npress 1\npress 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  EXPECT_TRUE(hasLine(result.transcript, "check 1100.1110 = 1")) << result.transcript;
  EXPECT_EQ(iniContent(), iniText({"[quiet]", key("trace", "off"), key("driver", "")}));
}

TEST_F(KelpomgrTest, TextLimitsOfTheSetupFields) {
  const std::string longText(300, 'x');
  // 300 characters are typed into each of the four fields.
  const ManagerRun result =
      run("answer yes\npress 1001\ntype 1107 " + longText + "\ntype 1102 " + longText +
          "\ntype 1104 " + longText + "\ntype 1103 " + longText + "\npress 1\npress 1\n");
  // The file shows what each field kept: 60 characters of the name and of the comment, 255 of the
  // driver path and 33 of the dsn.
  EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
  // Read back with at most 255 characters, whatever the field holds.
  EXPECT_EQ(iniContent(),
            iniText({"[" + std::string(60, 'x') + "]", key("comment", std::string(60, 'x')),
                     key("trace", "off"), key("driver", std::string(255, 'x')),
                     key("dsn", std::string(33, 'x'))}));
}

// ---- the driver probe ---------------------------------------------------------------

constexpr char kInfoTitle[] = "Kelpomgr Driver Info";

// A path in the test's directory at which no file is ever created.
std::string noSuchLibrary(const TempDir &dir) { return dir.file("no_such_driver.so"); }
// A file with a .so name that holds one line of text, so loading it fails.
std::string notALibrary(const TempDir &dir) { return dir.write("not_a_driver.so", "text\n"); }

// One Info probe: the driver path typed, the expected text of the box, and the box's style digits.
struct ProbeCase {
  const char *what;
  std::string path;
  std::string text;
  const char *style;
};

// The first five paths are macros set by the build, and the last two are made in `dir`. A text
// ending in a backslash and n is compared with those two characters, as the transcript line holds
// them.
std::vector<ProbeCase> probeCases(const TempDir &dir) {
  const std::string noSuch = noSuchLibrary(dir);
  const std::string notLibrary = notALibrary(dir);
  return {
      {"our driver", KELPO_DRIVER2, "ODBC level: 02.00, has Kelpo compatible driver setup", "4030"},
      {"no SQLGetInfo", FAKE_DRIVER_NO_GET_INFO,
       std::string("File '") + FAKE_DRIVER_NO_GET_INFO + "' is no valid ODBC/CLI driver\\n",
       "4040"},
      {"SQLGetInfo fails", FAKE_DRIVER_FAILING_GET_INFO, "ODBC level: can't detect ODBC level",
       "4030"},
      {"SQLAllocConnect fails", FAKE_DRIVER_FAILING_CONNECT,
       std::string("Can't check ODBC conforming level on '") + FAKE_DRIVER_FAILING_CONNECT +
           "' (rc=-1)\\n",
       "4040"},
      {"an answer without text", FAKE_DRIVER_WITH_SETUP,
       "ODBC level: core level, has Kelpo compatible driver setup", "4030"},
      {"no such file", noSuch, "Could not load driver '" + noSuch + "', rc=2\\n", "4040"},
      {"not a library", notLibrary, "Could not load driver '" + notLibrary + "', rc=193\\n",
       "4040"},
  };
}

TEST_F(KelpomgrTest, InfoProbesTheDriverFile) {
  // Each case starts from a file with one entry and no keys: Setup, the path typed into the driver
  // field, Info, ok to its box, then two cancels, so every run ends with code 3.
  for (const ProbeCase &c : probeCases(dir_)) {
    writeIni("[probe]\n");
    const ManagerRun result =
        run("press 1004\ntype 1104 " + c.path + "\npress 1106\nanswer ok\npress 2\npress 2\n");
    EXPECT_EQ(result.exitCode, kExitAborted) << c.what << "\n" << result.err;
    EXPECT_TRUE(hasLine(result.transcript, messageBox(kInfoTitle, c.text, c.style, "ok")))
        << c.what << "\n"
        << result.transcript;
  }
}

TEST_F(KelpomgrTest, InfoOnAnEmptyPath) {
  const ManagerRun result =
      run("answer yes\npress 1001\npress 1106\nanswer ok\npress 2\npress 2\n");
  EXPECT_EQ(result.exitCode, kExitAborted);
  EXPECT_TRUE(hasLine(
      result.transcript,
      messageBox(kInfoTitle, "You must specify a correct path and file name", "4040", "ok")))
      << result.transcript;
}

TEST_F(KelpomgrTest, FileListPutsAProbedFileIntoTheField) {
  // Made once and used by the second case.
  const std::string unloadable = notALibrary(dir_);
  struct Case {
    const char *what;
    std::string answer;  // to the file dialog, and the probe's box when it shows one
    std::string field;   // Driver File at Okay
  } cases[] = {
      {"a driver", std::string("file ") + FAKE_DRIVER_WITH_SETUP + "\nanswer ok",
       FAKE_DRIVER_WITH_SETUP},
      {"a file that cannot be loaded", "file " + unloadable + "\nanswer ok", "/old.so"},
      {"cancel", "file cancel", "/old.so"},
  };
  for (const Case &c : cases) {
    // Press 1105 opens the file dialog, which shows its title and the field's /old.so; the case's
    // answer follows, press 1 stores the field with Okay, and press 2 then aborts the run.
    const ManagerRun result = run("answer yes\npress 1001\ntype 1104 /old.so\npress 1105\n" +
                                  c.answer + "\npress 1\npress 2\n");
    EXPECT_EQ(result.exitCode, kExitAborted) << c.what;
    EXPECT_NE(result.transcript.find("file dialog \"ODBC driver selection\" \"/old.so\" -> "),
              std::string::npos)
        << c.what << "\n"
        << result.transcript;
    // A chosen file replaces the field only when the probe could load it; a file that fails to
    // load, or a cancelled dialog, leaves /old.so.
    EXPECT_TRUE(hasLine(result.transcript, "field 1100.1104 = \"" + c.field + "\""))
        << c.what << "\n"
        << result.transcript;
  }
}

// ---- the advanced setup ---------------------------------------------------------------

constexpr char kAdvancedTitle[] = "Kelpomgr Advanced Driver Setup";

TEST_F(KelpomgrTest, AdvancedOnANewEntryNeedsAStoredPath) {
  // The typed path does not count: only the entry's stored driver key.
  const ManagerRun result =
      run("answer yes\npress 1001\ntype 1104 " + std::string(FAKE_DRIVER_WITH_SETUP) +
          "\npress 1101\nanswer ok\npress 2\npress 2\n");
  // The box asks for a path although the driver field holds one, because the new entry has no
  // stored driver key yet.
  EXPECT_TRUE(hasLine(
      result.transcript,
      messageBox(kAdvancedTitle, "Need a reference to the path and file name", "4040", "ok")))
      << result.transcript;
}

TEST_F(KelpomgrTest, AdvancedRunsTheDriversSetupOnTheEntry) {
  // Cancel keeps what the driver's setup did; Okay stores it with the fields.
  struct Case {
    // The action that leaves the driver's own setup dialog, and the file expected after Close.
    const char *leaveSetup;
    std::vector<std::string> file;
  } cases[] = {
      {"press 2",
       {"[fake]", key("driver", FAKE_DRIVER_WITH_SETUP), key("comment", "c"),
        key("dsn", "scott.fake@localhost")}},
      {"press 1",
       {"[fake]", key("comment", "c"), key("trace", "off"), key("driver", FAKE_DRIVER_WITH_SETUP),
        key("dsn", "scott.fake@localhost")}},
  };
  for (const Case &c : cases) {
    // The setup run here adds a dsn key. Cancel leaves the keys as the setup left them, driver and
    // comment in read order with the dsn after them; Okay rebuilds them as comment, trace, driver,
    // dsn.
    writeIni(std::string("[fake]\ndriver = ") + FAKE_DRIVER_WITH_SETUP + "\ncomment = c\n");
    const ManagerRun result = run("select 1003 fake - c\npress 1004\npress 1101\n" +
                                  std::string(c.leaveSetup) + "\npress 1\n");
    EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
    // No box with the advanced title appears, because the setup ran without a failure to report.
    EXPECT_EQ(result.transcript.find(kAdvancedTitle), std::string::npos) << result.transcript;
    // The fields show the new key.
    EXPECT_TRUE(hasLine(result.transcript, "field 1100.1103 = \"scott.fake@localhost\""))
        << result.transcript;
    EXPECT_EQ(iniContent(), iniText(c.file)) << c.leaveSetup;
  }
}

TEST_F(KelpomgrTest, AdvancedRunsOurDriversDialogOnTheDsn) {
  // The dsn has the form user.db@host and is edited in three fields of the driver's dialog: from
  // joe.test@dbhost, typing sales into 10001 gives joe.sales@dbhost, and ann, db and host typed
  // into 10003, 10001 and 10002 give ann.db@host.
  struct Case {
    const char *what;
    std::string keys;     // the entry's keys in the file
    std::string actions;  // in the driver's dialog
    std::string dsn;      // then in the setup dialog's field, and stored by Okay
  } cases[] = {
      {"an existing dsn", "dsn = joe.test@dbhost\n", "type 10001 sales\npress 1\n",
       "joe.sales@dbhost"},
      {"no dsn yet", "", "type 10003 ann\ntype 10001 db\ntype 10002 host\npress 1\n",
       "ann.db@host"},
      {"cancelled", "dsn = joe.test@dbhost\n", "type 10001 sales\npress 2\n", "joe.test@dbhost"},
  };
  for (const Case &c : cases) {
    writeIni(std::string("[msql]\ndriver = ") + KELPO_DRIVER2 + "\n" + c.keys);
    // Setup reaches the entry without a select, since it is the only line and the first line is
    // selected at the start.
    const ManagerRun result = run("press 1004\npress 1101\n" + c.actions + "press 1\npress 1\n");
    EXPECT_EQ(result.exitCode, kExitWritten) << c.what << "\n" << result.transcript;
    EXPECT_TRUE(hasLine(result.transcript, "dialog 10000 \"mSQL Adv. Setup\" opened"))
        << c.what << "\n"
        << result.transcript;
    EXPECT_TRUE(hasLine(result.transcript, "field 1100.1103 = \"" + c.dsn + "\""))
        << c.what << "\n"
        << result.transcript;
    // Okay stores trace, the driver and the dsn; the cancelled case keeps the dsn it had.
    EXPECT_EQ(iniContent(), iniText({"[msql]", key("trace", "off"), key("driver", KELPO_DRIVER2),
                                     key("dsn", c.dsn)}))
        << c.what;
  }
}

TEST_F(KelpomgrTest, AdvancedReportsWhatStopsIt) {
  const std::string noSuch = noSuchLibrary(dir_);
  struct Case {
    std::string path;
    std::string text;
  } cases[] = {
      {noSuch, "Could not load driver '" + noSuch + "', rc=2\\n"},
      {FAKE_DRIVER_FAILING_GET_INFO, std::string("File '") + FAKE_DRIVER_FAILING_GET_INFO +
                                         "' has no driver setup routine of its own\\n"},
      {FAKE_DRIVER_FAILING_CONNECT, std::string("Can't execute driver's setup on '") +
                                        FAKE_DRIVER_FAILING_CONNECT + "' (rc=-1)\\n"},
  };
  for (const Case &c : cases) {
    // Each entry has only a driver key, so Okay after the failure writes trace = off and that
    // driver.
    const std::string file = "[entry]\ndriver = " + c.path + "\n";
    writeIni(file);
    // Setup, Advanced, ok to the box, then Okay and Close: the failure does not keep the run from
    // writing, so the code is 0.
    const ManagerRun result = run("press 1004\npress 1101\nanswer ok\npress 1\npress 1\n");
    EXPECT_EQ(result.exitCode, kExitWritten) << result.transcript;
    EXPECT_TRUE(hasLine(result.transcript, messageBox(kAdvancedTitle, c.text, "4040", "ok")))
        << result.transcript;
    EXPECT_EQ(iniContent(), iniText({"[entry]", key("trace", "off"), key("driver", c.path)}));
  }
}

// ---- libraries that misbehave ------------------------------------------------------

// The text of the first message box with `caption`.
std::string messageText(const std::string &transcript, const std::string &caption) {
  const std::string start = "message box \"" + caption + "\" \"";
  for (const std::string &line : linesOf(transcript)) {
    // rfind from position 0 can only match at the start of the line, so this checks that the line
    // begins with the box's caption.
    if (line.rfind(start, 0) != 0) continue;
    // The last " style 0x on the line ends the text, so a text that itself holds that sequence is
    // still cut in the right place; without it the whole line is returned.
    const std::size_t end = line.rfind("\" style 0x");
    return end == std::string::npos ? line : line.substr(start.size(), end - start.size());
  }
  // No box with that caption gives the empty string, on which the callers' checks fail.
  return "";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer, while Clang reports it through
// __has_feature, which other compilers may lack; hence the nested test.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct MisbehaviourCase {
  const char *library;
  std::string plain;  // what happened, as a plain build tells it
  std::string where;  // where, in every build (a sanitizer may end the child its own way)
};

// What a misbehaving library did is said in words; the edits made before it
// ran are written on Close.
class MisbehavingLibraryTest : public KelpomgrTest {
 protected:
  MisbehavingLibraryTest() {
    // The children load libraries that crash, so a sanitizer's report on stderr is expected and
    // must not fail the run.
    childMayReport_ = true;
    // Half a second per driver call, so a looping or hanging library is stopped quickly; kStopped
    // names the same 0.5.
    setenv("KELPOMGR_DRIVER_TIMEOUT", "0.5", 1);
  }
  // Unset again so the other tests run with kelpomgr's own timeout.
  ~MisbehavingLibraryTest() override { unsetenv("KELPOMGR_DRIVER_TIMEOUT"); }

  void expectTold(const ManagerRun &result, const char *caption, const MisbehaviourCase &c,
                  const char *during) {
    const std::string text = messageText(result.transcript, caption);
    // For a crash in SQLGetInfo the ending is "in SQLGetInfo during Info; nothing was changed",
    // and a plain build's whole text is "The driver library crashed (signal 11, Segmentation
    // fault) in SQLGetInfo during Info; nothing was changed".
    const std::string ending = c.where + " during " + during + "; nothing was changed";
    EXPECT_EQ(text.rfind("The driver library ", 0), 0u) << c.library << "\n" << result.transcript;
    EXPECT_GE(text.size(), ending.size());
    // min keeps substr in range when the text is shorter than the ending; the EXPECT_GE above
    // reports that case.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), ending.size())), ending)
        << c.library << "\n"
        << text;
    // A sanitized child may end another way than a plain build's words say, so in that build only
    // the beginning and the ending are checked.
    if (!kSanitized) {
      EXPECT_EQ(text, "The driver library " + c.plain + " " + ending) << c.library;
    }
  }
};

constexpr char kSegfault[] = "crashed (signal 11, Segmentation fault)";
constexpr char kStopped[] = "did not finish within 0.5 seconds and was stopped";

TEST_F(MisbehavingLibraryTest, InfoSurvivesTheLibraryAndSaysWhatHappened) {
  const MisbehaviourCase cases[] = {
      {FAKE_DRIVER_CRASHING_GET_INFO, kSegfault, "in SQLGetInfo"},
      {FAKE_DRIVER_LOOPING_GET_INFO, kStopped, "in SQLGetInfo"},
      {FAKE_DRIVER_OVERFLOWING_GET_INFO, kSegfault, "in SQLGetInfo"},
      {FAKE_DRIVER_CRASHING_LOAD, kSegfault, "while it was loaded"},
      {FAKE_DRIVER_EXITING_LOAD, "ended its process (exit status 7)", "while it was loaded"},
      {FAKE_DRIVER_HANGING_LOAD, kStopped, "while it was loaded"},
  };
  for (const MisbehaviourCase &c : cases) {
    // The driver key /p.so is replaced by the typed library path, which Okay keeps even though the
    // probe failed.
    writeIni("[probe]\ndriver = /p.so\n");
    // An unsaved entry first; then Info, and Okay keeps the typed path.
    const ManagerRun result =
        run("press 1001\ntype 1107 unsaved\npress 1\n"
            "select 1003 probe\npress 1004\ntype 1104 " +
            std::string(c.library) + "\npress 1106\nanswer ok\npress 1\npress 1\n");
    // Code 0 shows that kelpomgr outlived the library: both the added entry and the typed path are
    // written.
    EXPECT_EQ(result.exitCode, kExitWritten) << c.library << "\n" << result.err;
    expectTold(result, kInfoTitle, c, "Info");
    EXPECT_EQ(iniContent(), iniText({"[probe]", key("trace", "off"), key("driver", c.library),
                                     "[unsaved]", key("trace", "off"), key("driver", "")}))
        << c.library;
  }
}

TEST_F(MisbehavingLibraryTest, AdvancedSurvivesTheSetupAndKeepsTheEntry) {
  const MisbehaviourCase cases[] = {
      {FAKE_DRIVER_HUGE_DSN_SETUP, kSegfault, "in SQLDriverSetup"},
      // Records that are not the heap's: the C library stops the child.
      {FAKE_DRIVER_FREEING_KEYS_SETUP, "crashed (signal 6, Aborted)", "in SQLDriverSetup"},
      {FAKE_DRIVER_FREEING_ENTRY_SETUP, "crashed (signal 6, Aborted)", "in SQLDriverSetup"},
      {FAKE_DRIVER_CRASHING_LOAD, kSegfault, "while it was loaded"},
      {FAKE_DRIVER_HANGING_SETUP, kStopped, "in SQLDriverSetup"},
  };
  for (const MisbehaviourCase &c : cases) {
    // The keys are in an order Okay would not write, dsn before driver, so the file shows that
    // Cancel left them as they were.
    writeIni(std::string("[fake]\ndsn = joe.db@host\ndriver = ") + c.library + "\n");
    const ManagerRun result =
        run("press 1001\ntype 1107 unsaved\npress 1\n"
            "select 1003 fake\npress 1004\npress 1101\nanswer ok\npress 2\npress 1\n");
    // Setup, Advanced, ok to the box, then press 2 cancels the setup and press 1 closes.
    EXPECT_EQ(result.exitCode, kExitWritten) << c.library << "\n" << result.err;
    expectTold(result, kAdvancedTitle, c, "Advanced");
    EXPECT_EQ(iniContent(), iniText({"[fake]", key("dsn", "joe.db@host"), key("driver", c.library),
                                     "[unsaved]", key("trace", "off"), key("driver", "")}))
        << c.library;
  }
}

// The library's own dialogs run in the child on the same script: what the
// child took is not taken again, even when the child then crashes.
TEST_F(MisbehavingLibraryTest, TheScriptGoesOnAfterWhatACrashedChildTook) {
  writeIni(std::string("[fake]\ndriver = ") + FAKE_DRIVER_ASKING_THEN_CRASHING_SETUP + "\n");
  // Actions count from 1: Setup and Advanced are 1 and 2. The library's box in the child takes
  // action 3, kelpomgr's Advanced box takes action 4, and press 2 cancels the setup.
  const ManagerRun result =
      run("press 1004\npress 1101\nanswer ok\nanswer ok\npress 2\npress 1001\ntype 1107 after\n"
          "press 1\npress 1\n");
  EXPECT_EQ(result.exitCode, kExitWritten) << result.err << result.transcript;
  const std::vector<std::string> lines = linesOf(result.transcript);
  const std::vector<std::string> expected = {"action 3: answer ok",
                                             messageBox("Fake Setup", "Crash now?", "4030", "ok"),
                                             "action 4: answer ok"};
  // std::search finds the three lines next to each other and in this order, so no other line comes
  // between the child's answer and the parent's next action.
  auto found = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
  EXPECT_NE(found, lines.end()) << result.transcript;
  EXPECT_NE(
      messageText(result.transcript, kAdvancedTitle).find("in SQLDriverSetup during Advanced"),
      std::string::npos)
      << result.transcript;
  // The entry keeps its one driver key because the setup was cancelled, and the entry added after
  // the crash is written too.
  EXPECT_EQ(iniContent(), iniText({"[fake]", key("driver", FAKE_DRIVER_ASKING_THEN_CRASHING_SETUP),
                                   "[after]", key("trace", "off"), key("driver", "")}));
}

}  // namespace
