// The debug switches and the trace printer.
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "msql.h"
#include "msql_internal.h"

namespace msql {
namespace {

const char kRule[] = "\n-------------------------------------------------------\n";

// The lines are listed in the order the variable gives them, not the order of the table; an empty
// value still prints the banner with no level lines.
TEST(MsqlDebugSwitches, KeywordsSetBitsAndAreListed) {
  struct Case {
    const char *value;  // null: unset
    int level;
    std::string listed;
  } cases[] = {
      {nullptr, 0, ""},
      {"msql_api:msql_query", 3, "Debug level : api\nDebug level : query\n"},
      {"MSQL_API", 0, ""},
      {"", 0, ""},
      {"msql_malloc::junk:msql_api", 6, "Debug level : malloc\nDebug level : api\n"},
  };
  for (const Case &c : cases) {
    // Levels accumulate by OR, so each case starts from a cleared state and sees only its own
    // bits.
    resetForTest();
    if (c.value)
      ::setenv("VOZEVEZ_DEBUG", c.value, 1);
    else
      ::unsetenv("VOZEVEZ_DEBUG");
    ::testing::internal::CaptureStdout();
    readDebugSwitches();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(clientState().debugLevel, c.level) << (c.value ? c.value : "(unset)");
    std::string expected =
        c.value ? std::string(kRule) +
                      "VOZEVEZ_DEBUG found. kelpodr1 started with the following:-\n\n" + c.listed +
                      kRule + "\n"
                : "";
    EXPECT_EQ(out, expected);
  }
  ::unsetenv("VOZEVEZ_DEBUG");
  resetForTest();
}

TEST(MsqlDebugTrace, PrintsOnlySelectedLevelsAndCutsLongLines) {
  resetForTest();
  clientState().debugLevel = DEBUG_API;
  ::testing::internal::CaptureStdout();
  // DEBUG_QUERY is not selected, so nothing is printed.
  msqlTrace(DEBUG_QUERY, "hidden %d\n", 1);
  // Sharing one bit with the selected level is enough for the line to print.
  msqlTrace(DEBUG_API | DEBUG_MALLOC, "shown %s\n", "x");
  msqlTrace(DEBUG_API, nullptr);
  // The 2000-character text comes out as 1023 characters, the size of the trace buffer minus its
  // terminator.
  msqlTrace(DEBUG_API, "%s", std::string(2000, 'z').c_str());
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[kelpodr1] shown x\n[kelpodr1] " + std::string(1023, 'z'));
  resetForTest();
}

}  // namespace
}  // namespace msql
