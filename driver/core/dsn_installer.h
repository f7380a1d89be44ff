// Reading a data source's odbc.ini section through the installer library of
// the driver manager that loaded the driver: libodbcinst.so.2 for unixODBC,
// libiodbcinst.so.2 for iODBC. Neither manager loads its installer library
// itself, and each keeps its configuration in its own places, so the driver
// opens the one that belongs to the manager in the process and never the
// other's (linking one of them would bring unixODBC's copy into iODBC's
// programs or the other way round).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dsn.h"

namespace kelpo::driver {

// The installer libraries to try, in order, given the file names of the
// objects loaded in the process: the one beside the first driver manager
// library found (unixODBC before iODBC), then the same by its bare name.
// Without a driver manager library the manager is linked into the program,
// as in iODBC's own iodbctest: iODBC's installer first, then unixODBC's.
std::vector<std::string> installerLibrariesFor(const std::vector<std::string> &loadedObjects);

// The keys of the section `name` in odbc.ini; none without an installer
// library.
DataSourceKeys readDataSourceKeys(std::string_view name);

}  // namespace kelpo::driver
