// The connection string of SQLDriverConnect: pieces separated by ";" with
// the keywords DSN (a data source: an odbc.ini section with keys, or
// database ["@" host]), UID (user ["/" password]), PWD, and SERVER, PORT and
// DATABASE, which win over what the data source gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connect_values.h"
#include "dsn.h"

namespace kelpo::driver {

struct ConnectionString {
  ConnectValues values;  // DSN read as database ["@" host], UID, PWD
  // The DSN keyword's whole value, to look its odbc.ini section up.
  std::optional<std::string> dataSource;
  std::optional<std::string> server;
  std::optional<std::string> port;
  std::optional<std::string> database;
  std::optional<std::string> maxResultMB;
  std::vector<std::string> unknownPieces;  // ignored, in order
};

// A keyword is the first three characters of a piece, exactly (so "DSNX="
// counts as DSN and " DSN=" does not). Values start after the blanks that
// follow the first "=" and end at a blank. A later piece replaces what an
// earlier one of the same keyword set.
// SERVER, PORT, DATABASE and MAXRESULTMB are matched as whole keywords in
// any case and only with a "=" (a bare "SERVER" stays an unknown piece).
ConnectionString parseConnectionString(std::string_view text);

// The values to connect with: the data source section's keys when it has
// any (then a UID keyword with a user wins over the section's User), else
// the DSN value as database ["@" host]; SERVER, PORT, DATABASE and
// MAXRESULTMB with a value win over both.
ConnectValues connectionValues(const ConnectionString &parsed, const DataSourceKeys &section);

}  // namespace kelpo::driver
