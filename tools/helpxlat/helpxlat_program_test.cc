// The built program: its streams, its exit code, its failures.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using kelpo::testing::ProgramRun;

class HelpxlatProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/helpxlat_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Runs helpxlat with `stdin_path` as its input and `stdout_path` (default:
  // a file in the test directory) as its output.
  ProgramRun Start(const std::string &stdin_path, const std::vector<std::string> &args = {},
                   const std::string &stdout_path = "") {
    return kelpo::testing::runProgram(HELPXLAT_PROGRAM, args, dir_, stdin_path, stdout_path);
  }

  std::string Input(const std::string &text) {
    const std::string path = dir_ + "/in.ipf";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
};

TEST_F(HelpxlatProgram, ConvertsStandardInputIgnoringArguments) {
  const std::string source =
      ":userdoc.\n:title.Help\n:h1 id=top.Top\n:p.A &amp. B\n:h2 .Sub\n:euserdoc.\n";
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, {"--help"}, {"a", "b"}}) {
    const ProgramRun run = Start(Input(source), args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "\n<HR><H1>Help</H1><HR>\n<A NAME=\"top\"><H1>Top</H1>\n<P>A &amp; B\n"
              "<H2>Sub</H2>\n\n");
    EXPECT_EQ(run.err, "  <A HREF=\"#top\">Top</A>\nSub</A>\n");
  }
}

TEST_F(HelpxlatProgram, ReadErrorEndsWithCodeOne) {
  const ProgramRun run = Start(dir_);  // a directory opens but cannot be read
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind("helpxlat: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

TEST_F(HelpxlatProgram, WriteErrorIsNotSuccess) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const ProgramRun run = Start(Input(std::string(100000, 'x')), {}, "/dev/full");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "helpxlat: cannot write the output\n");
}

}  // namespace
