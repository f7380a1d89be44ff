// How much memory one result read from the server may take. The data
// source's MaxResultMB (odbc.ini key, or MAXRESULTMB in a connection string)
// wins; else the environment's KELPO_MAX_RESULT_MB; else a quarter of the
// machine's memory, and no more than half of the address space the process
// may have. A result past it fails with S1001 and the connection is dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records.h"

namespace kelpo::driver {

// The data source key and the connection string keyword (any case).
constexpr char kResultLimitKey[] = "MaxResultMB";
constexpr char kResultLimitVariable[] = "KELPO_MAX_RESULT_MB";
// Beyond any machine; keeps the byte count far from overflowing.
constexpr uint64_t kLargestResultLimitMB = uint64_t{1} << 30;

// A whole number of megabytes from 1 to kLargestResultLimitMB, blanks
// around it allowed; none for anything else.
std::optional<uint64_t> parseMegabytes(std::string_view text);

// The default for a machine of `physicalBytes` of memory whose process may
// map `addressSpaceBytes` (none: unlimited). At least one megabyte.
uint64_t defaultResultLimitBytes(uint64_t physicalBytes, std::optional<uint64_t> addressSpaceBytes);

struct ResultLimitChoice {
  std::optional<uint64_t> bytes;  // none: the value given is not a number of megabytes
  const char *source;             // what gave it: the key, the variable, or "default"
  std::string given;              // the text given, for the trace
};

// The limit for a connection whose data source gave `setting` (empty: none).
ResultLimitChoice chooseResultLimit(const std::string &setting);

// Before a request whose result the client stores: the connection's limit.
void useResultLimit(const DBC &dbc);

// Writes "N MB", the connection's limit, as the detail of that failure.
void describeResultLimit(const DBC &dbc, char (&detail)[kDetailTextSize]);

}  // namespace kelpo::driver
