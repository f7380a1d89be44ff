/*
 * Works out how many bytes one stored result may take on a connection and hands that limit to the
 * client library. chooseResultLimit takes the data source setting first, then the environment
 * variable, then a default built from physical memory and the process's address-space limit. A
 * given text that parseMegabytes rejects leaves the byte count empty, while source and given still
 * say what was offered. useResultLimit passes the connection's maxResultBytes to
 * msqlSetResultLimit, and describeResultLimit writes it back in megabytes.
 */
#include "result_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "msql.h"

namespace kelpo::driver {

namespace {

// Shifting by 20 turns megabytes into bytes and back: 512 << 20 is 536870912.
constexpr int kBytesPerMBShift = 20;
// The share of physical memory one result may take by default.
constexpr uint64_t kPhysicalShare = 4;
// ... and of the address space the process may have.
constexpr uint64_t kAddressSpaceShare = 2;

std::optional<uint64_t> physicalMemory() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot tell, so the caller falls back to its assumed 4 GB.
  if (pages <= 0 || pageSize <= 0) return std::nullopt;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::optional<uint64_t> addressSpaceLimit() {
  rlimit limit{};
  // A failing call and an unlimited address space both give none, so only the physical share
  // applies.
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace

std::optional<uint64_t> parseMegabytes(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // Trims trailing blanks as well: " 512 " becomes "512".
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checking after each digit keeps value at most ten times the limit plus 9, so a long run of
    // digits cannot overflow.
    if (value > kLargestResultLimitMB) return std::nullopt;
  }
  // Zero is refused, so "0" and "000" give none.
  if (value == 0) return std::nullopt;
  return value;
}

uint64_t defaultResultLimitBytes(uint64_t physicalBytes,
                                 std::optional<uint64_t> addressSpaceBytes) {
  uint64_t limit = physicalBytes / kPhysicalShare;
  if (addressSpaceBytes) limit = std::min(limit, *addressSpaceBytes / kAddressSpaceShare);
  // The one-megabyte floor also covers an address-space limit of 0, which would otherwise give 0.
  return std::max(limit, uint64_t{1} << kBytesPerMBShift);
}

ResultLimitChoice chooseResultLimit(const std::string &setting) {
  ResultLimitChoice choice;
  if (!setting.empty()) {
    choice.source = kResultLimitKey;
    choice.given = setting;
  } else if (const char *variable = std::getenv(kResultLimitVariable);
             variable != nullptr && *variable != '\0') {
    choice.source = kResultLimitVariable;
    choice.given = variable;
  } else {
    choice.source = "default";
    // A machine that does not tell its memory: as if it had 4 GB.
    constexpr uint64_t kAssumedPhysical = uint64_t{4} << 30;
    choice.bytes =
        defaultResultLimitBytes(physicalMemory().value_or(kAssumedPhysical), addressSpaceLimit());
    return choice;
  }
  if (std::optional<uint64_t> megabytes = parseMegabytes(choice.given))
    choice.bytes = *megabytes << kBytesPerMBShift;
  return choice;
}

void useResultLimit(const DBC &dbc) { msqlSetResultLimit(dbc.maxResultBytes); }

void describeResultLimit(const DBC &dbc, char (&detail)[kDetailTextSize]) {
  // The shift truncates: a limit of 1.5 MB prints as "1 MB".
  std::snprintf(detail, sizeof detail, "%llu MB",
                static_cast<unsigned long long>(dbc.maxResultBytes >> kBytesPerMBShift));
}

}  // namespace kelpo::driver
