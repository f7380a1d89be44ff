/*
 * Tests the Kelpo.INI round trip against real files. The fixture points KELPO_INI at a file in a
 * fresh temporary directory and restores the variable afterwards. The cases check where the path
 * resolves, when loading gives no list, that saving writes CR LF lines, and that it keeps a
 * symbolic link and its target's mode and leaves no stray file. They also check that a failed save
 * keeps both the list and the old file.
 */
#include "ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ini_path.h"
#include "ini_text.h"
#include "temp_dir.h"

namespace kelpo::manager {
namespace {

// Binary mode, so CR LF bytes are compared exactly as written.
std::string readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts directory entries, so a temporary file left by a save shows up as one too many.
int filesIn(const std::string &directory) {
  int files = 0;
  for ([[maybe_unused]] const auto &file : std::filesystem::directory_iterator(directory)) {
    ++files;
  }
  return files;
}

// KELPO_INI names a file in a fresh directory; the variable comes back as it
// was.
class IniFileTest : public ::testing::Test {
 protected:
  IniFileTest() {
    // Copied at once: the string getenv returned may not survive the setenv that follows.
    if (const char *old = std::getenv("KELPO_INI")) saved_ = old;
    setIniPath(ini_);
  }
  ~IniFileTest() override {
    if (saved_) {
      ::setenv("KELPO_INI", saved_->c_str(), 1);
    } else {
      ::unsetenv("KELPO_INI");
    }
  }
  static void setIniPath(const std::string &path) { ::setenv("KELPO_INI", path.c_str(), 1); }

  // Declared before ini_, which is built from it, because members are initialized in declaration
  // order.
  kelpo::testing::TempDir dir_{"kelpo_ini"};
  std::string ini_ = dir_.file("Kelpo.INI");

 private:
  std::optional<std::string> saved_;
};

TEST_F(IniFileTest, PathIsKelpoIniOrBesideTheProgram) {
  ASSERT_NE(QueryIniPath(), nullptr);
  EXPECT_EQ(std::string(QueryIniPath()), ini_);

  char program[PATH_MAX] = {};
  // readlink adds no NUL; the zeroed buffer and the size minus one leave one in place.
  ASSERT_GT(::readlink("/proc/self/exe", program, sizeof program - 1), 0);
  std::string beside = std::filesystem::path(program).parent_path().string() + "/Kelpo.INI";
  // An empty KELPO_INI counts as unset, just as the unset case below does.
  setIniPath("");
  ASSERT_NE(QueryIniPath(), nullptr);
  EXPECT_EQ(std::string(QueryIniPath()), beside);
  ::unsetenv("KELPO_INI");
  ASSERT_NE(QueryIniPath(), nullptr);
  EXPECT_EQ(std::string(QueryIniPath()), beside);

  // The slash and 259 characters make 260, leaving no room for the NUL, so there is no path.
  setIniPath("/" + std::string(kIniPathSize - 1, 'k'));
  EXPECT_EQ(QueryIniPath(), nullptr);
}

TEST_F(IniFileTest, NoFileNoPathOrNoSectionIsNoList) {
  // The fresh directory has no file yet.
  EXPECT_EQ(LoadIniFile(), nullptr);
  dir_.write("Kelpo.INI", "# only a comment\r\n\r\n");
  EXPECT_EQ(LoadIniFile(), nullptr);
  setIniPath(dir_.path());  // a directory reads as nothing
  EXPECT_EQ(LoadIniFile(), nullptr);
  // A path too long for the buffer gives no path, and so no list.
  setIniPath("/" + std::string(kIniPathSize, 'k'));
  EXPECT_EQ(LoadIniFile(), nullptr);
}

TEST_F(IniFileTest, SaveWritesCrLfAndLoadReadsItBack) {
  // Mixed-case keys, blanks around "=", a comment line, LF ends and an empty section, all
  // normalized in the expected text below.
  dir_.write("Kelpo.INI", "# old\n[Kelpo]\nDriver = /lib/k.so\nComment=first one\n[Other]\n");
  DrvEntry *list = LoadIniFile();
  ASSERT_NE(list, nullptr);
  const std::string expected =
      "[Kelpo]\r\n"
      "        driver = /lib/k.so\r\n"
      "        comment = first one\r\n"
      "[Other]\r\n";
  // SaveIniFile frees the list on success, so it is handed over and not used again.
  ASSERT_EQ(SaveIniFile(list), 0);  // and the list is gone: ASan would see it twice
  EXPECT_EQ(readBytes(ini_), expected);

  // The reloaded list must format to the same bytes, and saving it again must change nothing.
  DrvEntryList again(LoadIniFile());
  EXPECT_EQ(formatIniText(again.get()), expected);
  ASSERT_EQ(SaveIniFile(again.release()), 0);
  EXPECT_EQ(readBytes(ini_), expected);
}

TEST_F(IniFileTest, AnEmptyListEmptiesTheFile) {
  dir_.write("Kelpo.INI", "[Kelpo]\n");
  // A null list is an empty list and writes a file of zero bytes.
  ASSERT_EQ(SaveIniFile(nullptr), 0);
  EXPECT_EQ(readBytes(ini_), "");
}

TEST_F(IniFileTest, SavingKeepsModeAndLinkAndLeavesNoOtherFile) {
  dir_.write("target.ini", "");
  ASSERT_EQ(::chmod(dir_.file("target.ini").c_str(), 0640), 0);
  // Kelpo.INI is a relative link to target.ini, so the save has to go through it to the target.
  ASSERT_EQ(::symlink("target.ini", ini_.c_str()), 0);
  DrvEntryList list(readIniLines(textModeLines("[A]\nk=v\n")));
  ASSERT_EQ(SaveIniFile(list.release()), 0);

  EXPECT_EQ(readBytes(dir_.file("target.ini")), "[A]\r\n        k = v\r\n");
  struct stat info;
  ASSERT_EQ(::lstat(ini_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(dir_.file("target.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Only the link and its target remain: the temporary file was renamed away.
  EXPECT_EQ(filesIn(dir_.path()), 2);
}

TEST_F(IniFileTest, ANewFileGetsTheUsualMode) {
  // A umask of 022 turns the 0666 of a new file into 0644.
  mode_t mask = ::umask(022);
  DrvEntryList list(readIniLines(textModeLines("[A]\n")));
  ASSERT_EQ(SaveIniFile(list.release()), 0);
  ::umask(mask);
  struct stat info;
  ASSERT_EQ(::stat(ini_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(IniFileTest, AFailedSaveKeepsTheListAndTheOldFile) {
  DrvEntryList list(readIniLines(textModeLines("[A]\nk=v\n")));
  ASSERT_NE(list, nullptr);

  setIniPath(dir_.file("no such directory/Kelpo.INI"));
  // get, not release: a failed save keeps the list, so the test still owns it.
  EXPECT_EQ(SaveIniFile(list.get()), -1);
  setIniPath("/" + std::string(kIniPathSize, 'k'));
  EXPECT_EQ(SaveIniFile(list.get()), -1);
  // A directory where the file should be: the new file is written and then
  // cannot take its place; it goes again.
  ASSERT_TRUE(std::filesystem::create_directory(ini_));
  setIniPath(ini_);
  EXPECT_EQ(SaveIniFile(list.get()), -1);
  EXPECT_TRUE(std::filesystem::is_directory(ini_));
  // Only the directory itself is there.
  EXPECT_EQ(filesIn(dir_.path()), 1);

  // The list is still whole (ASan would see a freed one).
  EXPECT_EQ(formatIniText(list.get()), "[A]\r\n        k = v\r\n");
}

TEST_F(IniFileTest, AReadOnlyDirectoryKeepsTheOldFile) {
  // Root bypasses the directory's mode, so the save would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  dir_.write("Kelpo.INI", "[Old]\n");
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
  DrvEntryList list(readIniLines(textModeLines("[A]\n")));
  EXPECT_EQ(SaveIniFile(list.get()), -1);
  // Restored before the checks, so that the temporary directory can be removed afterwards.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0);
  EXPECT_EQ(readBytes(ini_), "[Old]\n");
  EXPECT_EQ(filesIn(dir_.path()), 1);
}

}  // namespace
}  // namespace kelpo::manager
