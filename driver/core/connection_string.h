// The connection string of SQLDriverConnect: pieces separated by ";" with
// the keywords DSN (database ["@" host]), UID (user ["/" password]) and PWD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "connect_values.h"

namespace kelpo::driver {

struct ConnectionString {
  ConnectValues values;
  std::vector<std::string> unknownPieces;  // ignored, in order
};

// A keyword is the first three characters of a piece, exactly (so "DSNX="
// counts as DSN and " DSN=" does not). Values start after the blanks that
// follow the first "=" and end at a blank. A later piece replaces what an
// earlier one of the same keyword set.
ConnectionString parseConnectionString(std::string_view text);

}  // namespace kelpo::driver
