// One value of the current row into the caller's buffer, by C type: the
// part of SQLGetData that SQLFetch repeats for every bound column.
#pragma once

#include "convert.h"
#include "records.h"

namespace kelpo::driver {

// Writes the value `text` (null for an SQL NULL) of column `icol` into
// rgbValue and *pcbValue as SQLGetData does, its detail trace lines included.
// `length` is the text's byte count where the row storage knows it, else
// kUnknownLength (see convert.h); it changes no answer.
// A value that is no number, or out of range, for a numeric C type writes
// nothing and says so; every other value answers Converted.
TextNumber storeColumnValue(const char *text, size_t length, SQLUSMALLINT icol, SQLSMALLINT fCType,
                            SQLPOINTER rgbValue, SQLLEN cbValueMax, SQLLEN *pcbValue);

}  // namespace kelpo::driver
