/*
 * Checks VmHWM parsing on well-formed and malformed status texts, and that the running test
 * process reports a positive peak.
 */
#include "process_usage.h"

#include <gtest/gtest.h>

namespace kelpo::bench {
namespace {

TEST(ProcessUsage, ReadsThePeakFromProcStatus) {
  struct Case {
    const char *status;
    long kilobytes;
  } cases[] = {
      {"Name:\todbc_bench\nVmPeak:\t  20000 kB\nVmHWM:\t    9184 kB\nVmRSS:\t 9000 kB\n", 9184},
      {"VmHWM: 12 kB\n", 12},
      {"Name:\tx\nVmRSS:\t 9000 kB\n", -1},
      {"Name:\tVmHWM: 5 kB\n", -1},  // not at the start of a line
      {"VmHWM:\t kB\n", -1},
      {"VmHWM:\t 77", -1},
  };
  // Both tab and space padding parse; a missing number, unit or line start gives -1.
  for (const Case &c : cases) EXPECT_EQ(parseVmHwmKilobytes(c.status), c.kilobytes) << c.status;
}

TEST(ProcessUsage, OwnPeakIsPositive) { EXPECT_GT(peakResidentKilobytes(), 0); }

}  // namespace
}  // namespace kelpo::bench
