/*
 * Turns a data source into connect values, either from its odbc.ini keys or by splitting its name,
 * cutting each part to its limit.
 */
#include "dsn.h"

namespace kelpo::driver {

ConnectValues splitDataSourceName(std::string_view name) {
  ConnectValues values;
  std::string_view rest = name;
  // Without a ".", the whole name is database and host: "test@dbhost" leaves the user empty.
  if (size_t dot = rest.find('.'); dot != std::string_view::npos) {
    values.user = cutTo(rest.substr(0, dot), kUserLimit);
    rest.remove_prefix(dot + 1);
  }
  if (size_t at = rest.find('@'); at != std::string_view::npos) {
    values.database = cutTo(rest.substr(0, at), kDatabaseLimit);
    values.host = cutTo(rest.substr(at + 1), kHostLimit);
  } else {
    values.database = cutTo(rest, kDatabaseLimit);
  }
  return values;
}

ConnectValues valuesOfKeys(const DataSourceKeys &keys) {
  ConnectValues values;
  values.host = cutTo(keys.server.value_or(""), kHostLimit);
  values.port = cutTo(keys.port.value_or(""), kPortLimit);
  values.database = cutTo(keys.database.value_or(""), kDatabaseLimit);
  values.user = cutTo(keys.user.value_or(""), kUserLimit);
  return values;
}

ConnectValues dataSourceValues(std::string_view name, const DataSourceKeys &keys) {
  // Any one of server, port, database or user switches from the name to the keys; maxResultMB
  // comes from the keys either way.
  ConnectValues values = keys.any() ? valuesOfKeys(keys) : splitDataSourceName(name);
  values.maxResultMB = cutTo(keys.maxResultMB.value_or(""), kSettingLimit);
  return values;
}

}  // namespace kelpo::driver
