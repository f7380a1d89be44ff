// Loading msql.conf from a file.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_files.h"
#include "msql.h"
#include "msql_internal.h"
#include "temp_dir.h"

namespace msql {
namespace {

class MsqlConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    resetForTest();
    ::unsetenv("KELPO_MSQL_CONF");
  }
  void TearDown() override {
    ::unsetenv("KELPO_MSQL_CONF");
    resetForTest();
  }
  std::string write(const std::string &content) { return dir_.write("msql.conf", content); }
  // Loading from the usual places opens nothing, and `first` was tried first.
  static void expectFirstTried(const char *path, const std::string &first) {
    ::testing::internal::CaptureStderr();
    int rc = msqlLoadConfig(path);
    std::string message = ::testing::internal::GetCapturedStderr();
    if (rc == 0) GTEST_SKIP() << "an installed msql.conf was found";
    EXPECT_EQ(
        message.rfind(
            "Failed to open config file: No such file or directory (tried " + first + ", ", 0),
        0u)
        << message;
  }
  kelpo::testing::TempDir dir_{"msqlcfg"};
};

TEST_F(MsqlConfigFileTest, SetsPortAndTexts) {
  std::string path = write(
      "# client settings\n\n[General]\nTCP_Port=2000\ninst_dir = /srv/m\n"
      "unix_port = %I/sock\nmsql_user=m\r\nadmin_user=a\npid_file=p\n");
  EXPECT_EQ(msqlLoadConfig(path.c_str()), 0);
  EXPECT_TRUE(configLoaded());
  EXPECT_EQ(msqlConfigInt("tcp_port"), 2000);
  EXPECT_STREQ(msqlConfigText("unix_port"), "/srv/m/sock");
  EXPECT_STREQ(msqlConfigText("msql_user"), "m");  // CR LF read as a line end
  EXPECT_EQ(msqlConfigInt("no_such"), -1);
  EXPECT_EQ(msqlConfigText("no_such"), nullptr);
}

TEST_F(MsqlConfigFileTest, NonNumericPortKeepsThePreviousValue) {
  std::string path = write("[general]\ntcp_port = 3000\ntcp_port = 12ab\n");
  EXPECT_EQ(msqlLoadConfig(path.c_str()), 0);
  EXPECT_EQ(msqlConfigInt("tcp_port"), 3000);
}

TEST_F(MsqlConfigFileTest, MissingFileKeepsDefaultsAndSaysWhy) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(msqlLoadConfig(dir_.file("absent.conf").c_str()), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Failed to open config file: No such file or directory (tried " +
                dir_.file("absent.conf") + "); the defaults are in force\n");
  EXPECT_TRUE(configLoaded());
  EXPECT_EQ(msqlConfigInt("tcp_port"), 1114);
  EXPECT_STREQ(msqlConfigText("pid_file"), "/public/msql2/bin/msql2.pid");
}

TEST_F(MsqlConfigFileTest, EnvironmentNamesTheFileWhenNoPathIsGiven) {
  std::string path = write("[general]\ntcp_port=4321\n");
  ::setenv("KELPO_MSQL_CONF", path.c_str(), 1);
  EXPECT_EQ(msqlLoadConfig(nullptr), 0);
  EXPECT_EQ(msqlConfigInt("tcp_port"), 4321);
}

TEST_F(MsqlConfigFileTest, WithoutEnvironmentTheFileBesideTheProgramIsRead) {
  char program[4096];
  ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
  ASSERT_GT(n, 0);
  std::string beside = std::string(program, static_cast<size_t>(n));
  beside = beside.substr(0, beside.rfind('/') + 1) + "msql.conf";
  if (::access(beside.c_str(), F_OK) == 0) GTEST_SKIP() << beside << " exists";
  expectFirstTried("", beside);
}

// A file KELPO_MSQL_CONF names that is not there is passed over, and named.
TEST_F(MsqlConfigFileTest, MissingEnvironmentFileIsNamedFirst) {
  std::string absent = dir_.file("absent.conf");
  ::setenv("KELPO_MSQL_CONF", absent.c_str(), 1);
  expectFirstTried(nullptr, absent);
}

// The commented default that the installation puts in etc/kelpo.
TEST_F(MsqlConfigFileTest, ShippedFileKeepsTheDefaults) {
  EXPECT_EQ(msqlLoadConfig(KELPO_SHIPPED_MSQL_CONF), 0);
  EXPECT_EQ(msqlConfigInt("tcp_port"), 1114);
}

// A malformed file no longer ends the calling program: the load and every
// later connection fail with the "Config Error" text, naming file and line.
TEST_F(MsqlConfigFileTest, MalformedFileFailsTheConnectionNamingFileAndLine) {
  struct Case {
    std::string content;
    std::string message;
  } cases[] = {
      {"# c\n\ntcp_port=1\n", "Config Error : Directive prior to section header at line 3"},
      {"[server]\n", "Config Error : Bad section name at line 1"},
      {"[general]\n# c\n\ntcp_port\n", "Config Error : Unknown directive at line 4"},
      // A line longer than 159 characters arrives in pieces, each a line.
      {"[general]\nmsql_user=" + std::string(200, 'u') + "\n",
       "Config Error : Unknown directive at line 3"},
  };
  for (const Case &c : cases) {
    resetForTest();
    std::string path = write(c.content);
    std::string text = c.message + " of " + path;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(msqlLoadConfig(path.c_str()), -1) << c.content;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\n" + text + "\n\n");
    EXPECT_STREQ(msqlCopyError(nullptr), text.c_str());
    // The connection fails before any socket is made.
    EXPECT_EQ(msqlOpenServer("127.0.0.1", "u"), -1);
    EXPECT_STREQ(msqlCopyError(nullptr), text.c_str());
  }
}

// A FIFO would block the open and /dev/zero feed the line reader without
// end: whatever the name points at, the load returns, passes it over like a
// missing file and keeps the defaults. Each load runs in a child with an
// alarm, so that a regression fails the test instead of hanging it.
TEST_F(MsqlConfigFileTest, WhatIsNoRegularFileIsPassedOverWithoutBlocking) {
  // Forked, not run anew: the child must see this test's files.
  GTEST_FLAG_SET(death_test_style, "fast");
  std::string fifo = dir_.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string large =
      write("[general]\ntcp_port = 2000\n" + std::string(kConfigFileSizeLimit, '#'));
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {"/dev/zero", "not a regular file"},
      {fifo, "not a regular file"},
      {dir_.path(), "not a regular file"},
      {large, "larger than " + std::to_string(kConfigFileSizeLimit) + " bytes"},
  };
  for (const Case &c : cases) {
    ::setenv("KELPO_MSQL_CONF", c.path.c_str(), 1);
    EXPECT_EXIT(
        {
          ::alarm(20);
          bool refused = msqlLoadConfig(nullptr) == -1 && msqlConfigInt("tcp_port") == 1114 &&
                         serverPort()->source == "the default";
          std::exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        ::testing::HasSubstr("Failed to open config file: " + c.reason + " (tried " + c.path))
        << c.path;
  }
}

// The port's source, for the message of a failed connect: the line that
// last set it (a value that is no number keeps the line before), or the
// default when the file does not set it.
TEST_F(MsqlConfigFileTest, PortSourceNamesTheLineAndTheFile) {
  struct Case {
    std::string content;
    int port;
    std::string source;
  } cases[] = {
      {"[general]\n# c\ntcp_port = 2000\n", 2000, "msql.conf line 3 of "},
      {"[general]\ntcp_port = 2000\ntcp_port = abc\n", 2000, "msql.conf line 2 of "},
      {"[general]\nmsql_user = m\n", 1114, "the default"},
  };
  for (const Case &c : cases) {
    resetForTest();
    std::string path = write(c.content);
    ASSERT_EQ(msqlLoadConfig(path.c_str()), 0);
    std::optional<ServerPort> port = serverPort();
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->number, c.port) << c.content;
    EXPECT_EQ(port->source, c.source == "the default" ? c.source : c.source + path) << c.content;
  }
}

// Loaded on the first connection, the malformed file fails that one.
TEST_F(MsqlConfigFileTest, MalformedFileFoundByTheFirstConnection) {
  std::string path = write("[general]\ntcp_prot = 2000\n");
  ::setenv("KELPO_MSQL_CONF", path.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(msqlOpenServer(nullptr, nullptr), -1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(msqlCopyError(nullptr)),
            "Config Error : Unknown directive at line 2 of " + path);
}

}  // namespace
}  // namespace msql
