// The statement entry points that other entry points call. Under a driver
// manager an exported name called from inside the driver would bind to the
// manager's function, so the driver calls these instead. Each does exactly
// what its entry point does, traces included.
#pragma once

#include "records.h"

namespace kelpo::driver {

SQLRETURN prepareStatement(SQLHSTMT hstmt, SQLCHAR *szSqlStr, SQLINTEGER cbSqlStr);
SQLRETURN executeStatement(SQLHSTMT hstmt);
// *rowFetched tells whether the statement moved to a new row.
SQLRETURN fetchStatement(SQLHSTMT hstmt, bool *rowFetched);
SQLRETURN getColumnData(SQLHSTMT hstmt, SQLUSMALLINT icol, SQLSMALLINT fCType, SQLPOINTER rgbValue,
                        SQLLEN cbValueMax, SQLLEN *pcbValue);

}  // namespace kelpo::driver
