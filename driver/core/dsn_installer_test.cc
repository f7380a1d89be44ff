#include "dsn_installer.h"

#include <gtest/gtest.h>

namespace {

using kelpo::driver::installerLibraryFor;

// The installer library belongs to the driver manager in the process, from
// the same directory, and is never the other manager's.
TEST(InstallerLibraryFor, TheLoadingManagersOwn) {
  using Objects = std::vector<std::string>;
  struct Case {
    Objects loaded;
    std::optional<std::string> expected;
  } cases[] = {
      {{"/usr/bin/isql", "/lib/x86_64-linux-gnu/libodbc.so.2",
        "/lib/x86_64-linux-gnu/libltdl.so.7"},
       "/lib/x86_64-linux-gnu/libodbcinst.so.2"},
      {{"/usr/lib/x86_64-linux-gnu/libiodbc.so.2"}, "/usr/lib/x86_64-linux-gnu/libiodbcinst.so.2"},
      {{"/opt/unixodbc/lib/libodbc.so"}, "/opt/unixodbc/lib/libodbcinst.so.2"},
      // The cursor library and the installer libraries are no managers.
      {{"/usr/lib/libodbccr.so.2", "/usr/lib/libodbcinst.so.2", "/usr/lib/libiodbcinst.so.2"},
       std::nullopt},
      {{"libiodbc.so.2"}, "libiodbcinst.so.2"},
      {{"/usr/lib/libiodbc.so.2", "/usr/lib/libodbc.so.2"}, "/usr/lib/libodbcinst.so.2"},
      {{}, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.loaded.empty() ? "(none)" : c.loaded.front());
    EXPECT_EQ(installerLibraryFor(c.loaded), c.expected);
  }
}

}  // namespace
