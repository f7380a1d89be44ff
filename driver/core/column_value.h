// One value of the current row into the caller's buffer, by C type: the
// part of SQLGetData that SQLFetch repeats for every bound column.
#pragma once

#include "convert.h"
#include "records.h"

namespace kelpo::driver {

// Writes the value `text` (null for an SQL NULL) of column `icol` into
// rgbValue and *pcbValue as SQLGetData does, its detail trace lines included.
// A value that is no number, or out of range, for a numeric C type writes
// nothing and says so; every other value answers Converted.
TextNumber storeColumnValue(const char *text, SQLUSMALLINT icol, SQLSMALLINT fCType,
                            SQLPOINTER rgbValue, SQLLEN cbValueMax, SQLLEN *pcbValue);

}  // namespace kelpo::driver
