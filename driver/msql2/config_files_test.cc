/*
 * Checks the candidate order and its dropping of repeats, and the exact wording of the
 * open-failure and config-error texts, against literal strings.
 */
#include "config_files.h"

#include <gtest/gtest.h>

namespace msql {
namespace {

TEST(ConfigFilesTest, LookupOrder) {
  using Paths = std::vector<std::string>;
  // Each case gives the three inputs of configCandidates and the exact list it must return. A null
  // or empty environment adds nothing, a missing program path falls back to
  // /PUBLIC/mSQL2/msql.conf, and an empty installed path adds nothing.
  struct Case {
    const char *environment;
    std::optional<std::string> program;
    const char *installed;
    Paths expected;
  } cases[] = {
      {"/home/u/my.conf",
       "/usr/bin/isql",
       "/usr/local/etc/kelpo/msql.conf",
       {"/home/u/my.conf", "/usr/bin/msql.conf", "/usr/local/etc/kelpo/msql.conf"}},
      {nullptr,
       "/usr/bin/isql",
       "/usr/local/etc/kelpo/msql.conf",
       {"/usr/bin/msql.conf", "/usr/local/etc/kelpo/msql.conf"}},
      {"",
       "/opt/app/bin/app",
       "/etc/kelpo/msql.conf",
       {"/opt/app/bin/msql.conf", "/etc/kelpo/msql.conf"}},
      {nullptr,
       std::nullopt,
       "/etc/kelpo/msql.conf",
       {"/PUBLIC/mSQL2/msql.conf", "/etc/kelpo/msql.conf"}},
      // A program installed beside the default file reads it once.
      {nullptr, "/etc/kelpo/tool", "/etc/kelpo/msql.conf", {"/etc/kelpo/msql.conf"}},
      {"/etc/kelpo/msql.conf",
       "/usr/bin/isql",
       "/etc/kelpo/msql.conf",
       {"/etc/kelpo/msql.conf", "/usr/bin/msql.conf"}},
      {nullptr, "/usr/bin/isql", "", {"/usr/bin/msql.conf"}},
  };
  // The streamed text names the environment and program, so a failing case can be told apart; a
  // null environment prints as "(unset)".
  for (const Case &c : cases)
    EXPECT_EQ(configCandidates(c.environment, c.program, c.installed), c.expected)
        << (c.environment ? c.environment : "(unset)") << " " << c.program.value_or("(none)");
}

TEST(ConfigFilesTest, OpenFailureNamesEveryFileTried) {
  EXPECT_EQ(openFailureText({{"/a/msql.conf", "No such file or directory"},
                             {"/b/msql.conf", "No such file or directory"}}),
            "Failed to open config file: No such file or directory "
            "(tried /a/msql.conf, /b/msql.conf); the defaults are in force");
  // The second file's differing reason follows its path, while the shared first reason appears
  // once, before "(tried".
  EXPECT_EQ(openFailureText({{"/a/msql.conf", "No such file or directory"},
                             {"/b/msql.conf", "Permission denied"}}),
            "Failed to open config file: No such file or directory "
            "(tried /a/msql.conf, /b/msql.conf: Permission denied); the defaults are in force");
}

TEST(ConfigFilesTest, ConfigErrorNamesFileAndLine) {
  EXPECT_EQ(configErrorText("Unknown directive", 4, "/etc/kelpo/msql.conf"),
            "Config Error : Unknown directive at line 4 of /etc/kelpo/msql.conf");
}

}  // namespace
}  // namespace msql
