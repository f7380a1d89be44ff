// Wall clock, CPU time and peak memory of this process.
#pragma once

#include <string_view>

namespace kelpo::bench {

double wallSeconds();  // monotonic
// Seconds since the epoch: a time that other processes can agree on.
double epochSeconds();
// Sleeps until epochSeconds() reaches `when`.
void sleepUntilEpoch(double when);
double cpuSeconds();           // user + system, all threads
long peakResidentKilobytes();  // high-water mark of the resident set

// The "VmHWM:" figure of a /proc/<pid>/status text in kilobytes, or -1.
long parseVmHwmKilobytes(std::string_view status);

}  // namespace kelpo::bench
