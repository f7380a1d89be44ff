// The built program: its streams, its exit code, its failures.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class HelpxlatProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/helpxlat_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs helpxlat with `stdin_path` as its input and `stdout_path` (default:
  // a file in the test directory) as its output.
  ProgramRun Start(const std::string& stdin_path, const std::vector<std::string>& args = {},
            std::string stdout_path = "") {
    if (stdout_path.empty()) stdout_path = dir_ + "/out";
    const std::string err_path = dir_ + "/err";
    const pid_t child = fork();
    if (child == 0) {
      const int in = open(stdin_path.c_str(), O_RDONLY);
      const int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(HELPXLAT_PROGRAM)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(HELPXLAT_PROGRAM, argv.data());
      _exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
      run.exit_code = WEXITSTATUS(status);
    }
    if (stdout_path.rfind("/dev/", 0) != 0) run.out = ReadFile(stdout_path);
    run.err = ReadFile(err_path);
    return run;
  }

  std::string Input(const std::string& text) {
    const std::string path = dir_ + "/in.ipf";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
};

TEST_F(HelpxlatProgram, ConvertsStandardInputIgnoringArguments) {
  const std::string source =
      ":userdoc.\n:title.Help\n:h1 id=top.Top\n:p.A &amp. B\n:h2 .Sub\n:euserdoc.\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--help"}, {"a", "b"}}) {
    const ProgramRun run = Start(Input(source), args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out,
              "\n<HR><H1>Help</H1><HR>\n<A NAME=\"top\"><H1>Top</H1>\n<P>A &amp; B\n"
              "<H2>Sub</H2>\n\n");
    EXPECT_EQ(run.err, "  <A HREF=\"#top\">Top</A>\nSub</A>\n");
  }
}

TEST_F(HelpxlatProgram, ReadErrorEndsWithCodeOne) {
  const ProgramRun run = Start(dir_);  // a directory opens but cannot be read
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.rfind("helpxlat: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

TEST_F(HelpxlatProgram, WriteErrorIsNotSuccess) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const ProgramRun run = Start(Input(std::string(100000, 'x')), {}, "/dev/full");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "helpxlat: cannot write the output\n");
}

}  // namespace
