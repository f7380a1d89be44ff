// What msqlsrv sets up before it listens: the data directory it makes and the
// databases named by --create-db, with modes that keep the data private.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "msqlsrv_process.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

using kelpo::testing::TempDir;

unsigned modeOf(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(MsqlsrvStartup, CreatesTheNamedDatabasesBeforeListening) {
  TempDir top("msqlsrv_startup");
  const std::string data = top.file("data");  // missing: msqlsrv makes it
  kelpo::testing::MsqlsrvProcess server(MSQLSRV_PATH, data,
                                        {"--create-db", "alpha", "--create-db=beta"});
  EXPECT_EQ(modeOf(data), 0700u);
  EXPECT_EQ(modeOf(data + "/alpha.db"), 0600u);
  EXPECT_EQ(modeOf(data + "/beta.db"), 0600u);
  EXPECT_EQ(server.stop(), 0);
}

TEST(MsqlsrvStartup, KeepsWhatExists) {
  TempDir data("msqlsrv_startup");
  ASSERT_EQ(::chmod(data.path().c_str(), 0750), 0);
  {
    kelpo::testing::MsqlsrvProcess first(MSQLSRV_PATH, data.path(), {"--create-db", "alpha"});
    EXPECT_EQ(first.stop(), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(data.file("alpha.db").c_str(), &before), 0);
  // A second start with the same name finds it and leaves it alone; the
  // directory, the user's own, keeps its mode.
  kelpo::testing::MsqlsrvProcess second(MSQLSRV_PATH, data.path(), {"--create-db", "alpha"});
  struct stat after {};
  ASSERT_EQ(::stat(data.file("alpha.db").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(modeOf(data.path()), 0750u);
  EXPECT_EQ(second.stop(), 0);
}

TEST(MsqlsrvStartup, RefusesADatabaseItCannotMake) {
  TempDir data("msqlsrv_startup");
  for (const char *name : {"", "no/slash", "..", "a b"}) {
    kelpo::testing::ProgramRun run = kelpo::testing::runProgram(
        MSQLSRV_PATH, {"--data-dir", data.path(), "--port", "0", "--create-db", name}, data.path());
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_NE(run.err.find("--create-db"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("listening"), std::string::npos) << run.out;
  }
}

}  // namespace
