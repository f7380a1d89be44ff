/*
 * Builds the row names and query texts that the benchmark client and the replay server share.
 */
#include "bench_rows.h"

#include <cstdio>

namespace kelpo::bench {

std::string rowName(int id) {
  char text[kNameLength + 1];
  // For id 42, the 16 prefix characters and "0000000000000042" fill 32 of the 33 bytes; the last
  // byte holds the terminator.
  std::snprintf(text, sizeof text, "kelpo-bench-row-%016d", id);
  return text;
}

std::string smallQuery(int id) { return kSmallQueryPrefix + std::to_string(id); }

std::string limitedBulkQuery(int variant, int limit) {
  return std::string(kBulkQuery) + " WHERE value > -" + std::to_string(variant) + " LIMIT " +
         std::to_string(limit);
}

}  // namespace kelpo::bench
