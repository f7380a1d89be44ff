// The built program on real files: every byte it writes, keeps and refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using kelpo::testing::ProgramRun;

constexpr char kStdoutLine[] = "Kelpo 1.00.5 for OS/2 --> 1.00.5  \n";

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The record a new file gets, byte for byte.
std::string NewFileRecord() {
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
  void SetUp() override {
    char pattern[] = "/tmp/lvlstamp_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    file_ = dir_ + "/SYSLEVEL.KLP";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  ProgramRun Start(const std::vector<std::string> &args) {
    return kelpo::testing::runProgram(LVLSTAMP_PROGRAM, args, dir_);
  }

  std::string dir_;
  std::string file_;
};

TEST_F(LvlstampProgram, CreatesANewFile) {
  const ProgramRun run = Start({file_});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, kStdoutLine);
  EXPECT_EQ(run.err, "");
  const std::string written = ReadFile(file_);
  const std::string expected = NewFileRecord();
  ASSERT_EQ(written.size(), 166u);
  for (std::size_t offset = 0; offset < expected.size(); ++offset) {
    EXPECT_EQ(static_cast<unsigned char>(written[offset]),
              static_cast<unsigned char>(expected[offset]))
        << "offset " << offset;
  }
}

TEST_F(LvlstampProgram, SecondRunKeepsTheFirstLevelAsPrevious) {
  ASSERT_EQ(Start({file_}).exitCode, 0);
  ASSERT_EQ(Start({file_}).exitCode, 0);
  std::string expected = NewFileRecord();
  expected.replace(44, 8, "010005 _");
  EXPECT_EQ(ReadFile(file_), expected);
}

TEST_F(LvlstampProgram, ShortFileKeepsItsBytesAtTheStart) {
  const std::string start = "0123456789";
  WriteFile(file_, start);
  ASSERT_EQ(Start({file_}).exitCode, 0);
  std::string expected = NewFileRecord();
  expected.replace(0, start.size(), start);
  EXPECT_EQ(ReadFile(file_), expected);
}

TEST_F(LvlstampProgram, ForeignFileKeepsEveryByteNotStamped) {
  std::string foreign(180, '\0');
  for (std::size_t i = 0; i < foreign.size(); ++i) {
    foreign[i] = static_cast<char>(i * 37 + 11);
  }
  WriteFile(file_, foreign);
  ASSERT_EQ(Start({file_}).exitCode, 0);

  // Stamped fields replaced, all else (bytes after the version text's 0
  // included) as it was; the file is one record long afterwards.
  std::string expected = foreign.substr(0, 166);
  expected[40] = 0x10;
  expected.replace(44, 8, foreign.substr(52, 8));
  expected.replace(52, 8, "010005 _");
  expected.replace(60, 80, "Kelpo 1.00.5 for OS/2" + std::string(59, '\0'));
  expected.replace(140, 10, std::string(" 1.00.5  \0", 10));
  EXPECT_EQ(ReadFile(file_), expected);
}

TEST_F(LvlstampProgram, WrongArgumentCountTouchesNothing) {
  const std::string other = dir_ + "/other";
  for (const std::vector<std::string> &args : {std::vector<std::string>{}, {file_, other}}) {
    const ProgramRun run = Start(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("syntax: ") + LVLSTAMP_PROGRAM + " <filename>\a\n");
    EXPECT_FALSE(Exists(file_));
    EXPECT_FALSE(Exists(other));
  }
}

TEST_F(LvlstampProgram, UnwritablePathEndsWithCodeThree) {
  // Permission bits do not stop root, so use paths no one can write.
  std::vector<std::string> paths = {dir_ + "/missing/SYSLEVEL.KLP", dir_};
  if (access("/dev/full", W_OK) == 0) paths.push_back("/dev/full");
  for (const std::string &path : paths) {
    const ProgramRun run = Start({path});
    EXPECT_EQ(run.exitCode, 3) << path;
    EXPECT_EQ(run.out, kStdoutLine);
    EXPECT_EQ(run.err, "Can't set create '" + path + "'!\a\n");
  }
  EXPECT_FALSE(Exists(dir_ + "/missing"));
}

}  // namespace
