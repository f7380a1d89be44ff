// One value of the current row into the caller's buffer, by C type: the
// part of SQLGetData that SQLFetch repeats for every bound column.
#pragma once

#include "records.h"

namespace kelpo::driver {

// Writes the value `text` (null for an SQL NULL) of column `icol` into
// rgbValue and *pcbValue as SQLGetData does, its detail trace lines included.
void storeColumnValue(const char *text, SQLUSMALLINT icol, SQLSMALLINT fCType, SQLPOINTER rgbValue,
                      SQLLEN cbValueMax, SQLLEN *pcbValue);

}  // namespace kelpo::driver
