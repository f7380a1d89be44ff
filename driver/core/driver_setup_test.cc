// SQLDriverSetup's checks: a missing connection, environment or entry is
// refused before any dialog (the dialog itself: setup_dialog_test.cc).
#include "driver_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_support.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::tracedPointer;
using kelpo::core_testing::traceLines;

// Uses CoreTest's connection hdbc_ and environment env() as the valid handles.
class DriverSetupTest : public CoreTest {};

// Each case drops one of the three pointers; SQLDriverSetup must return SQL_INVALID_HANDLE after
// its four argument lines, an error line and the return line, so no dialog runs.
TEST_F(DriverSetupTest, NullHandlesAreRefusedWithTheirTraceLines) {
  DrvEntry entry{};
  struct NullCase {
    const char *what;
    bool withConnection, withEnvironment, withEntry;
  };
  for (const NullCase &c :
       {NullCase{"connection", false, true, true}, NullCase{"environment", true, false, true},
        NullCase{"entry", true, true, false}}) {
    SCOPED_TRACE(c.what);
    SQLHDBC hdbc = c.withConnection ? hdbc_ : nullptr;
    DrvEntry *pEntry = c.withEntry ? &entry : nullptr;
    // The environment is removed from the connection itself and restored right after the call, so
    // later cases and teardown see a whole connection.
    if (!c.withEnvironment) dbc()->env = nullptr;
    SQLRETURN rc = SQL_SUCCESS;
    // The window and module values 7 and 12 are only traced, right-aligned in five columns.
    auto lines = traceLines(2, [&] { rc = SQLDriverSetup(hdbc, 7, 12, pEntry); });
    dbc()->env = env();
    EXPECT_EQ(rc, SQL_INVALID_HANDLE);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "  [mSQL 2.x][SQLDriverSetup] lpdbc     = " + tracedPointer(hdbc),
                         "  [mSQL 2.x]                 hwnd      =     7",
                         "  [mSQL 2.x]                 hmod      =    12",
                         "  [mSQL 2.x]                 pDrvEntry = " + tracedPointer(pEntry),
                         "! [mSQL 2.x][SQLDriverSetup] NULL handle(s)",
                         "< [mSQL 2.x][SQLDriverSetup] SQL_INVALID_HANDLE",
                     }));
  }
}

}  // namespace
