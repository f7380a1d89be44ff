// The data source of a connect call. Either an odbc.ini section with the
// keys Server, Port, Database and User, or, for a section without them, the
// name itself as the data source text: [user "."] database ["@" host].
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "connect_values.h"

namespace kelpo::driver {

// The first "." ends the user part; in what follows, the first "@" ends the
// database. The password stays empty.
ConnectValues splitDataSourceName(std::string_view name);

// The keys of a data source's odbc.ini section that the driver reads; a key
// that is missing or empty is none.
struct DataSourceKeys {
  std::optional<std::string> server;
  std::optional<std::string> port;
  std::optional<std::string> database;
  std::optional<std::string> user;
  // Not one of the keys that make a section a data source by themselves.
  std::optional<std::string> maxResultMB = std::nullopt;

  bool any() const { return server || port || database || user; }
};

// The values the keys give, each cut to its limit; what a key does not give
// stays empty (the default host, no user, no database).
ConnectValues valuesOfKeys(const DataSourceKeys &keys);

// SQLConnect's values: the section's keys when it has any, else the name
// split as the data source text.
ConnectValues dataSourceValues(std::string_view name, const DataSourceKeys &keys);

}  // namespace kelpo::driver
