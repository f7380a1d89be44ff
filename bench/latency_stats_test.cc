/*
 * Checks nearest-rank picks on 100 samples fed in descending order, on one sample and on none.
 */
#include "latency_stats.h"

#include <gtest/gtest.h>

namespace kelpo::bench {
namespace {

TEST(LatencyStats, NearestRankPercentiles) {
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  const LatencySummary summary = summarizeLatencies(hundred);
  // Sorting gives 1..100, so ceil(0.5×100)=50 picks 50 and ceil(0.99×100)=99 picks 99.
  EXPECT_EQ(summary.medianMicros, 50);
  EXPECT_EQ(summary.p99Micros, 99);

  const LatencySummary one = summarizeLatencies({7});
  EXPECT_EQ(one.medianMicros, 7);
  EXPECT_EQ(one.p99Micros, 7);

  const LatencySummary none = summarizeLatencies({});
  EXPECT_EQ(none.p99Micros, 0);
}

}  // namespace
}  // namespace kelpo::bench
