// The built program: its streams, its exit code, its failures.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace {

using kelpo::testing::ProgramRun;

class HelpxlatProgram : public ::testing::Test {
 protected:
  // Runs helpxlat with `stdinPath` as its input and `stdoutPath` (default:
  // a file in the test directory) as its output.
  ProgramRun start(const std::string &stdinPath, const std::vector<std::string> &args = {},
                   const std::string &stdoutPath = "") {
    return kelpo::testing::runProgram(HELPXLAT_PROGRAM, args, dir_.path(), stdinPath, stdoutPath);
  }

  std::string input(const std::string &text) { return dir_.write("in.ipf", text); }

  const kelpo::testing::TempDir dir_{"helpxlat_test"};
};

TEST_F(HelpxlatProgram, ConvertsStandardInputIgnoringArguments) {
  const std::string source =
      ":userdoc.\n:title.Help\n:h1 id=top.Top\n:p.A &amp. B\n:h2 .Sub\n:euserdoc.\n";
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, {"--", "--help"}, {"a", "b"}}) {
    const ProgramRun run = start(input(source), args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "\n<HR><H1>Help</H1><HR>\n<A NAME=\"top\"><H1>Top</H1>\n<P>A &amp; B\n"
              "<H2>Sub</H2>\n\n");
    EXPECT_EQ(run.err, "  <A HREF=\"#top\">Top</A>\nSub</A>\n");
  }
}

// Tags whose output has an empty piece: an image without attributes, a
// heading or title without text, a comment with nothing in it. Each is
// converted like any other (the sanitizer build runs these too).
TEST_F(HelpxlatProgram, EmptyPiecesOfOutputAreWrittenAsNothing) {
  const struct {
    const char *source;
    const char *out;
    const char *err;
  } cases[] = {
      {":artwork name='logo.gif'.\n", "<IMG SRC=\"logo.gif\" >\n", ""},
      {":h2 id=x.\n", "<A NAME=\"x\"><H2></H2>\n", "    <A HREF=\"#x\"></A>\n"},
      {":title.\n", "<HR><H1></H1><HR>\n", ""},
      {".*\n", "<!  >\n", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    const ProgramRun run = start(input(c.source));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(HelpxlatProgram, ReadErrorEndsWithCodeOne) {
  const ProgramRun run = start(dir_.path());  // a directory opens but cannot be read
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind("helpxlat: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

TEST_F(HelpxlatProgram, WriteErrorIsNotSuccess) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const ProgramRun run = start(input(std::string(100000, 'x')), {}, "/dev/full");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "helpxlat: cannot write the output\n");
}

}  // namespace
