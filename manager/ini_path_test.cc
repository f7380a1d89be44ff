/*
 * Checks composeIniPath against a table of cases, each length limit both just met and just passed.
 */
#include "ini_path.h"

#include <string>

#include <gtest/gtest.h>

namespace kelpo::manager {
namespace {

TEST(ComposeIniPath, ConfiguredPathOrTheProgramsDirectory) {
  // 259 characters plus the NUL fill kIniPathSize exactly; one more character fails.
  const std::string longest(kIniPathSize - 1, 'p');
  const std::string tooLong = longest + "p";
  // With its "/", the longest directory that leaves room for the file name.
  const std::string directoryFits =
      "/" + std::string(kIniPathSize - sizeof kIniFileName - 2, 'd') + "/";
  // directoryFits is 250 characters, and adding the file name's 10 bytes gives 260, which fits;
  // these two extra give 262.
  const std::string directoryTooLong = "/d" + directoryFits;
  struct Case {
    const char *what;
    const char *configured;
    std::string program;
    bool found;
    std::string path;
  };
  const Case cases[] = {
      {"configured", "/etc/kelpo/Kelpo.INI", "/usr/bin/kelpomgr", true, "/etc/kelpo/Kelpo.INI"},
      {"empty: the program's directory", "", "/usr/bin/kelpomgr", true, "/usr/bin/Kelpo.INI"},
      {"not set: the program's directory", nullptr, "/opt/k/bin/kelpomgr", true,
       "/opt/k/bin/Kelpo.INI"},
      {"program at the root", nullptr, "/kelpomgr", true, "/Kelpo.INI"},
      {"name without a directory: appended", nullptr, "kelpomgr", true, "kelpomgrKelpo.INI"},
      {"longest configured path", longest.c_str(), "/usr/bin/kelpomgr", true, longest},
      {"configured path too long", tooLong.c_str(), "/usr/bin/kelpomgr", false, ""},
      {"longest directory", nullptr, directoryFits + "kelpomgr", true,
       directoryFits + kIniFileName},
      {"directory too long", nullptr, directoryTooLong + "kelpomgr", false, ""},
  };
  for (const Case &c : cases) {
    char path[kIniPathSize];
    ASSERT_EQ(composeIniPath(c.configured, c.program.c_str(), path), c.found) << c.what;
    // On false the path is unspecified, so it is compared only when found.
    if (c.found) {
      EXPECT_EQ(std::string(path), c.path) << c.what;
    }
  }
  char path[kIniPathSize];
  // Without a program name only a configured path succeeds, since the program name is read only
  // when none is configured.
  EXPECT_FALSE(composeIniPath(nullptr, nullptr, path));
  EXPECT_TRUE(composeIniPath("/k.ini", nullptr, path));
}

}  // namespace
}  // namespace kelpo::manager
