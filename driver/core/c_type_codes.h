// C type codes the driver takes beyond the ones sql.h and sqlext.h name.
#pragma once

#include <sql.h>

namespace kelpo::driver {

// C type code 16 is taken as SQL_C_CHAR wherever the driver reads or writes
// text (binding, fetching, parameters). The ODBC headers define no C type of
// that number: in unixODBC's sqlext.h no SQL_C_ code is 16 (16 there is
// SQL_COLUMN_OWNER_NAME and SQL_ATTR_FETCH_BOOKMARK_PTR). The trace names
// the two together: a NULL fetched into either shows "(SQL_C_(DB)CHAR)".
constexpr SQLSMALLINT kCharAliasCType = 16;

}  // namespace kelpo::driver
