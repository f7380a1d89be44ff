// One value of the current row into the caller's buffer, by C type: the
// part of SQLGetData that SQLFetch repeats for every bound column.
#pragma once

#include <cstring>

#include "convert.h"
#include "records.h"

namespace kelpo::driver {

// What storeColumnValue does for an SQL NULL and for the C types it does
// not handle itself.
TextNumber storeOtherValue(const char *text, SQLUSMALLINT icol, SQLSMALLINT fCType,
                           SQLPOINTER rgbValue, SQLLEN cbValueMax, SQLLEN *pcbValue);

// Writes the value `text` (null for an SQL NULL) of column `icol` into
// rgbValue and *pcbValue as SQLGetData does, its detail trace lines included.
// `length` is the text's byte count where the row storage knows it, else
// kUnknownLength (see convert.h); it changes no answer.
// A value that is no number, or out of range, for a numeric C type writes
// nothing and says so; every other value answers Converted.
//
// SQLFetch runs this for every bound value of every row: the three C types
// bound most often go straight to their conversion here (column_value.cc
// checks that they write what the C type table says).
inline TextNumber storeColumnValue(const char *text, size_t length, SQLUSMALLINT icol,
                                   SQLSMALLINT fCType, SQLPOINTER rgbValue, SQLLEN cbValueMax,
                                   SQLLEN *pcbValue) {
  if (text != nullptr) {
    switch (fCType) {
      case SQL_C_CHAR: {
        SQLLEN copied =
            rgbValue != nullptr ? textToChar(text, static_cast<char *>(rgbValue), cbValueMax) : 0;
        if (pcbValue != nullptr) *pcbValue = copied;
        return TextNumber::Converted;
      }
      case SQL_C_LONG: {
        int64_t value = 0;
        TextNumber outcome = textToInteger(text, length, INT32_MIN, INT32_MAX, &value);
        if (outcome != TextNumber::Converted) return outcome;
        auto narrow = static_cast<int32_t>(value);
        if (rgbValue != nullptr) std::memcpy(rgbValue, &narrow, sizeof narrow);  // may be unaligned
        if (pcbValue != nullptr) *pcbValue = sizeof narrow;
        return outcome;
      }
      case SQL_C_DOUBLE: {
        double value = 0;
        TextNumber outcome = textToDouble(text, length, &value);
        if (outcome != TextNumber::Converted) return outcome;
        if (rgbValue != nullptr) std::memcpy(rgbValue, &value, sizeof value);
        if (pcbValue != nullptr) *pcbValue = sizeof value;
        return outcome;
      }
      default: break;
    }
  }
  return storeOtherValue(text, icol, fCType, rgbValue, cbValueMax, pcbValue);
}

}  // namespace kelpo::driver
