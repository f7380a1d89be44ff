#include "dsn_installer.h"

#include <gtest/gtest.h>

namespace {

using kelpo::driver::installerLibrariesFor;

// The installer library belongs to the driver manager in the process, from
// the same directory, and is never the other manager's.
TEST(InstallerLibrariesFor, TheLoadingManagersOwn) {
  using Names = std::vector<std::string>;
  struct Case {
    Names loaded;
    Names expected;
  } cases[] = {
      {{"/usr/bin/isql", "/lib/x86_64-linux-gnu/libodbc.so.2",
        "/lib/x86_64-linux-gnu/libltdl.so.7"},
       {"/lib/x86_64-linux-gnu/libodbcinst.so.2", "libodbcinst.so.2"}},
      {{"/usr/lib/x86_64-linux-gnu/libiodbc.so.2"},
       {"/usr/lib/x86_64-linux-gnu/libiodbcinst.so.2", "libiodbcinst.so.2"}},
      {{"/opt/unixodbc/lib/libodbc.so"},
       {"/opt/unixodbc/lib/libodbcinst.so.2", "libodbcinst.so.2"}},
      {{"libiodbc.so.2"}, {"libiodbcinst.so.2"}},
      {{"/usr/lib/libiodbc.so.2", "/usr/lib/libodbc.so.2"},
       {"/usr/lib/libodbcinst.so.2", "libodbcinst.so.2"}},
      // The cursor library and installer libraries are no managers: the
      // manager is part of the program (iODBC's iodbctest is linked so).
      {{"/usr/lib/libodbccr.so.2", "/usr/lib/libodbcinst.so.2"},
       {"libiodbcinst.so.2", "libodbcinst.so.2"}},
      {{}, {"libiodbcinst.so.2", "libodbcinst.so.2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.loaded.empty() ? "(none)" : c.loaded.front());
    EXPECT_EQ(installerLibrariesFor(c.loaded), c.expected);
  }
}

}  // namespace
