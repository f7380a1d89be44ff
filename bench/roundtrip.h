// The bare loopback round trip: the small query's request and reply bytes
// exchanged with the replay server by plain socket calls, no driver at all.
#pragma once

#include <string>
#include <vector>

namespace kelpo_bench {

// Logs in to the replay server at host:port, then sends the small query
// `times` times (after `warmup` unmeasured ones), reading its whole reply
// each time. Fills `micros` with one latency per measured exchange; false
// (with a message on standard error) when anything fails.
bool measureRoundTrips(const std::string &host, int port, int warmup, int times,
                       std::vector<double> &micros);

}  // namespace kelpo_bench
