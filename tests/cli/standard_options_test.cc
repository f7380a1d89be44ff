// Every program of the package answers --help and --version on standard
// output with exit status 0, before it does anything else: no banner, no
// file, no connection, whatever else the command line holds.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kelpo_version.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

struct Program {
  const char *name;
  const char *path;
};

const Program kPrograms[] = {
    {"sqlpeek", SQLPEEK_PROGRAM}, {"helpxlat", HELPXLAT_PROGRAM}, {"lvlstamp", LVLSTAMP_PROGRAM},
    {"msqlsrv", MSQLSRV_PROGRAM}, {"msqladm", MSQLADM_PROGRAM},   {"kelpomgr", KELPOMGR_PROGRAM},
};

class StandardOptions : public ::testing::TestWithParam<Program> {
 protected:
  // Run from an empty directory, so that a file a program makes shows.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  kelpo::testing::ProgramRun start(const std::vector<std::string> &args) {
    return kelpo::testing::runProgram(GetParam().path, args, scratch_.path());
  }

  bool cwdIsEmpty() const { return std::filesystem::is_empty(cwd_.path()); }

  const kelpo::testing::TempDir cwd_{"standard_options_cwd"};
  const kelpo::testing::TempDir scratch_{"standard_options_out"};
  std::filesystem::path previous_;
};

TEST_P(StandardOptions, HelpShowsUsageOnStandardOutput) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--help"}, {"--data-dir", "--help"}, {"junk", "--help"}}) {
    kelpo::testing::ProgramRun run = start(args);
    EXPECT_EQ(run.exitCode, 0) << args[0] << "\n" << run.err;
    EXPECT_EQ(run.out.rfind(std::string("usage: ") + GetParam().name, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(cwdIsEmpty());
}

TEST_P(StandardOptions, VersionIsThePackageVersion) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--version"}, {"junk", "--version", "--help"}}) {
    kelpo::testing::ProgramRun run = start(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(GetParam().name) + " (Kelpo) " KELPO_VERSION_TEXT "\n");
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(cwdIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, StandardOptions, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
