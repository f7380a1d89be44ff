// Wall clock, CPU time and peak memory of this process.
#pragma once

namespace kelpo_bench {

double wallSeconds();         // monotonic
double cpuSeconds();          // user + system, all threads
long peakResidentKilobytes();  // high-water mark of the resident set

}  // namespace kelpo_bench
