// Feeds arbitrary bytes to the connect-text parsers: the data source name of
// SQLConnect and the connection string of SQLDriverConnect, alone and with
// an odbc.ini section.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "connection_string.h"
#include "dsn.h"

namespace kelpo::driver {

namespace {

void checkLimits(const ConnectValues &values) {
  if (values.user.size() > kUserLimit || values.database.size() > kDatabaseLimit ||
      values.host.size() > kHostLimit || values.password.size() > kPasswordLimit ||
      values.port.size() > kPortLimit)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  checkLimits(splitDataSourceName(text));
  ConnectionString parsed = parseConnectionString(text);
  checkLimits(parsed.values);
  // The same text as the value of every odbc.ini key.
  std::string value(text);
  ConnectValues resolved = connectionValues(parsed, DataSourceKeys{value, value, value, value});
  checkLimits(resolved);
  checkLimits(connectionValues(parsed, DataSourceKeys{}));
  if (serverAddress(resolved).size() > kHostLimit + 1 + kPortLimit) std::abort();
  for (const std::string &piece : parsed.unknownPieces)
    if (piece.empty() || piece.find(';') != std::string::npos) std::abort();
  return 0;
}

}  // namespace kelpo::driver
