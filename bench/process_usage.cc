/*
 * Gives the benchmark its clocks and memory figures. A monotonic clock times intervals, and the
 * real-time clock lets separate processes agree on a start. CPU time is user plus system time from
 * getrusage. The peak resident set is read from /proc/self/status, with ru_maxrss as the fallback.
 */
#include "process_usage.h"

#include <sys/resource.h>
#include <time.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace kelpo::bench {

double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double epochSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleepUntilEpoch(double when) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(when);
  // For 1000.25 the whole part becomes tv_sec and the 0.25 fraction becomes 250000000 ns.
  at.tv_nsec = static_cast<long>((when - static_cast<double>(at.tv_sec)) * 1e9);
  // EINTR: sleep again for what is left.
  while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr) != 0) {
  }
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval &t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long parseVmHwmKilobytes(std::string_view status) {
  constexpr std::string_view key = "VmHWM:";
  std::size_t at = status.find(key);
  // The key must begin the text or a line, so a "VmHWM:" inside another field's value is rejected.
  if (at == std::string_view::npos || (at > 0 && status[at - 1] != '\n')) return -1;
  at += key.size();
  while (at < status.size() && (status[at] == ' ' || status[at] == '\t')) ++at;
  long kilobytes = -1;
  auto [end, ec] = std::from_chars(status.data() + at, status.data() + status.size(), kilobytes);
  // The digits must be followed directly by " kB"; a missing number or a missing unit gives -1.
  if (ec != std::errc() || status.substr(static_cast<std::size_t>(end - status.data()), 3) != " kB")
    return -1;
  return kilobytes;
}

// ru_maxrss would carry the high-water mark of the image before exec (the
// forking parent's), so the kernel's per-image figure is read instead.
long peakResidentKilobytes() {
  std::ifstream file("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  const long kilobytes = parseVmHwmKilobytes(status);
  // A negative result means the status text was unreadable or had no usable VmHWM line.
  if (kilobytes >= 0) return kilobytes;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace kelpo::bench
