/*
 * Sorts its own copy of the latencies, then picks the nearest-rank median and 99th percentile from
 * it.
 */
#include "latency_stats.h"

#include <algorithm>
#include <cmath>

namespace kelpo::bench {
namespace {

double nearestRank(const std::vector<double> &sorted, double fraction) {
  // The rank is 1-based, ceil(fraction × count): 100 samples give 50 for the median and 99 for
  // p99. It is clamped to 1..count.
  auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  if (rank == 0) rank = 1;
  return sorted[std::min(rank, sorted.size()) - 1];
}

}  // namespace

LatencySummary summarizeLatencies(std::vector<double> micros) {
  if (micros.empty()) return {};
  std::sort(micros.begin(), micros.end());
  return {nearestRank(micros, 0.5), nearestRank(micros, 0.99)};
}

}  // namespace kelpo::bench
