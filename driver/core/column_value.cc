#include "column_value.h"

#include <cstring>

#include "c_type_codes.h"
#include "convert.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// An SQL NULL: the length cell says so and the target gets an empty value.
void writeNull(SQLUSMALLINT icol, SQLSMALLINT fCType, SQLPOINTER rgbValue, SQLLEN cbValueMax,
               SQLLEN *pcbValue) {
  TracePrintf(kTraceDetail, "[SQLGetData] NULL statement in column %d", icol);
  if (pcbValue != nullptr) *pcbValue = SQL_NULL_DATA;
  if (rgbValue == nullptr) return;
  switch (fCType) {
    case SQL_C_LONG:
    case SQL_C_SLONG: {
      int32_t zero = 0;
      std::memcpy(rgbValue, &zero, sizeof zero);
      TracePrintf(kTraceDetail, "           (SQL_C_INTEGER)");
      break;
    }
    case SQL_C_FLOAT:
      std::memset(rgbValue, 0, 4);
      TracePrintf(kTraceDetail, "           (SQL_C_REAL)");
      break;
    case SQL_C_DOUBLE: std::memset(rgbValue, 0, 8); break;
    case SQL_C_CHAR:
    case kCharAliasCType:
      if (cbValueMax > 0) static_cast<char *>(rgbValue)[0] = '\0';
      TracePrintf(kTraceDetail, "           (SQL_C_(DB)CHAR)");
      break;
    default:
      if (cbValueMax > 0) static_cast<char *>(rgbValue)[0] = '\0';
      break;
  }
}

void convertText(const char *text, SQLSMALLINT fCType, SQLPOINTER rgbValue, SQLLEN cbValueMax,
                 SQLLEN *pcbValue) {
  SQLLEN length = SQL_NULL_DATA;
  switch (fCType) {
    case SQL_C_CHAR:
    case kCharAliasCType:
      length =
          rgbValue != nullptr ? textToChar(text, static_cast<char *>(rgbValue), cbValueMax) : 0;
      break;
    case SQL_C_LONG:
    case SQL_C_SLONG: {
      int32_t value = textToInteger(text);
      if (rgbValue != nullptr) std::memcpy(rgbValue, &value, sizeof value);
      length = 4;
      break;
    }
    case SQL_C_FLOAT: {
      float value;
      if (rgbValue != nullptr) {
        std::memcpy(&value, rgbValue, sizeof value);
        if (textToFloat(text, &value)) std::memcpy(rgbValue, &value, sizeof value);
      }
      length = 4;
      break;
    }
    case SQL_C_DOUBLE: {
      double value;
      if (rgbValue != nullptr) {
        std::memcpy(&value, rgbValue, sizeof value);
        if (textToDouble(text, &value)) std::memcpy(rgbValue, &value, sizeof value);
      }
      length = 8;
      break;
    }
    default: break;  // no conversion: no data
  }
  if (pcbValue != nullptr) *pcbValue = length;
}

}  // namespace

void storeColumnValue(const char *text, SQLUSMALLINT icol, SQLSMALLINT fCType, SQLPOINTER rgbValue,
                      SQLLEN cbValueMax, SQLLEN *pcbValue) {
  if (text == nullptr)
    writeNull(icol, fCType, rgbValue, cbValueMax, pcbValue);
  else
    convertText(text, fCType, rgbValue, cbValueMax, pcbValue);
}

}  // namespace kelpo::driver
