// The data source text of SQLConnect: [user "."] database ["@" host].
#pragma once

#include <string_view>

#include "connect_values.h"

namespace kelpo::driver {

// The first "." ends the user part; in what follows, the first "@" ends the
// database. The password stays empty.
ConnectValues splitDataSourceName(std::string_view name);

}  // namespace kelpo::driver
