// The built program on real files: every byte it writes, keeps and refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace {

using kelpo::testing::ProgramRun;

// The version text, then the parsed level printed as major.minor.revision with two-digit minor,
// then the level character, a blank here, which gives the two trailing blanks.
constexpr char kStdoutLine[] = "Kelpo 1.00.5 for OS/2 --> 1.00.5  \n";

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Any entry counts, file or directory; the tests use it to prove a run created nothing.
bool exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The record a new file gets, byte for byte.
std::string newFileRecord() {
  // The defaults plus one stamp of 1.00.5. The version byte 0x10 is major 1 in the high nibble and
  // minor 0 in the low. The current level is 01 00 05 in hex, a blank level and '_'. The previous
  // level keeps the default dashes.
  std::string record(166, '\0');
  record.replace(0, 11, std::string("\xFF\xFFSYSLEVEL\0", 11));
  record[15] = 1;
  record[33] = 0x25;
  record[40] = 0x10;
  record.replace(44, 8, "-------_");
  record.replace(52, 8, "010005 _");
  record.replace(60, 21, "Kelpo 1.00.5 for OS/2");
  record.replace(140, 9, " 1.00.5  ");
  return record;
}

class LvlstampProgram : public ::testing::Test {
 protected:
  ProgramRun start(const std::vector<std::string> &args) {
    return kelpo::testing::runProgram(LVLSTAMP_PROGRAM, args, dir_.path());
  }

  // Each test gets its own directory, and file_ only names a path in it; nothing exists there
  // until a test writes it.
  const kelpo::testing::TempDir dir_{"lvlstamp_test"};
  const std::string file_ = dir_.file("SYSLEVEL.KLP");
};

TEST_F(LvlstampProgram, CreatesANewFile) {
  const ProgramRun run = start({file_});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, kStdoutLine);
  EXPECT_EQ(run.err, "");
  const std::string written = readFile(file_);
  const std::string expected = newFileRecord();
  ASSERT_EQ(written.size(), 166u);
  for (std::size_t offset = 0; offset < expected.size(); ++offset) {
    EXPECT_EQ(static_cast<unsigned char>(written[offset]),
              static_cast<unsigned char>(expected[offset]))
        << "offset " << offset;
  }
}

// The second run copies the first run's current level into the previous field and writes the same
// current level again, so only bytes 44 to 51 differ from the first result.
TEST_F(LvlstampProgram, SecondRunKeepsTheFirstLevelAsPrevious) {
  ASSERT_EQ(start({file_}).exitCode, 0);
  ASSERT_EQ(start({file_}).exitCode, 0);
  std::string expected = newFileRecord();
  expected.replace(44, 8, "010005 _");
  EXPECT_EQ(readFile(file_), expected);
}

// The 10 bytes read overwrite the start of the default record, and the stamp never touches offsets
// 0 to 9.
TEST_F(LvlstampProgram, ShortFileKeepsItsBytesAtTheStart) {
  const std::string shortFile = "0123456789";
  dir_.write("SYSLEVEL.KLP", shortFile);
  ASSERT_EQ(start({file_}).exitCode, 0);
  std::string expected = newFileRecord();
  expected.replace(0, shortFile.size(), shortFile);
  EXPECT_EQ(readFile(file_), expected);
}

// The pattern i*37+11 makes each byte easy to tell apart. Reading stops at 166 bytes, so the last
// 14 bytes are gone after the rewrite.
TEST_F(LvlstampProgram, ForeignFileKeepsEveryByteNotStamped) {
  std::string foreign(180, '\0');
  for (std::size_t i = 0; i < foreign.size(); ++i) {
    foreign[i] = static_cast<char>(i * 37 + 11);
  }
  dir_.write("SYSLEVEL.KLP", foreign);
  ASSERT_EQ(start({file_}).exitCode, 0);

  // Stamped fields replaced, all else (bytes after the version text's 0
  // included) as it was; the file is one record long afterwards.
  std::string expected = foreign.substr(0, 166);
  expected[40] = 0x10;
  // The previous level is the file's old current level, taken from offset 52.
  expected.replace(44, 8, foreign.substr(52, 8));
  expected.replace(52, 8, "010005 _");
  // The whole 80-byte title field is zeroed before the title goes in.
  expected.replace(60, 80, "Kelpo 1.00.5 for OS/2" + std::string(59, '\0'));
  // Only the version text and its 0 byte, 10 bytes in all, are replaced; bytes 150 to 165 keep the
  // file's own values.
  expected.replace(140, 10, std::string(" 1.00.5  \0", 10));
  EXPECT_EQ(readFile(file_), expected);
}

TEST_F(LvlstampProgram, WrongArgumentCountTouchesNothing) {
  const std::string other = dir_.file("other");
  // Neither no argument nor two arguments is taken. The message names the program as it was
  // started.
  for (const std::vector<std::string> &args : {std::vector<std::string>{}, {file_, other}}) {
    const ProgramRun run = start(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("syntax: ") + LVLSTAMP_PROGRAM + " <filename>\a\n");
    EXPECT_FALSE(exists(file_));
    EXPECT_FALSE(exists(other));
  }
}

TEST_F(LvlstampProgram, UnwritablePathEndsWithCodeThree) {
  // Permission bits do not stop root, so use paths no one can write.
  std::vector<std::string> paths = {dir_.file("missing/SYSLEVEL.KLP"), dir_.path()};
  // /dev/full opens, but every write to it fails, so this path fails at write or close rather than
  // at open.
  if (access("/dev/full", W_OK) == 0) paths.push_back("/dev/full");
  for (const std::string &path : paths) {
    const ProgramRun run = start({path});
    EXPECT_EQ(run.exitCode, 3) << path;
    EXPECT_EQ(run.out, kStdoutLine);
    EXPECT_EQ(run.err, "Can't set create '" + path + "'!\a\n");
  }
  // The failed open must not have created the missing directory.
  EXPECT_FALSE(exists(dir_.file("missing")));
}

}  // namespace
