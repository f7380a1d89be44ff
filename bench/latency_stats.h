// Summaries of per-request latencies.
#pragma once

#include <vector>

namespace kelpo::bench {

struct LatencySummary {
  double medianMicros = 0;
  double p99Micros = 0;
};

// Nearest-rank median and 99th percentile; zeros for no samples.
LatencySummary summarizeLatencies(std::vector<double> micros);

}  // namespace kelpo::bench
