// The result type mapping: mSQL field type codes onto the ODBC SQL types the
// driver supports, and what result description reports for each. The real
// type's code differs between 1.x and 2.x servers (driver_profile.h).
#pragma once

#include "records.h"

namespace kelpo::driver {

struct ColumnTypeInfo {
  int sqlType;           // SQL_INTEGER, SQL_CHAR, SQL_DOUBLE, or 0 when unknown
  const char *typeName;  // "INTeger", "CHARacter", "REAL", or ""
  int precision;
  int displaySize;  // characters of the longest value as text
  int searchable;   // SQL_ALL_EXCEPT_LIKE, SQL_SEARCHABLE, SQL_UNSEARCHABLE
  int caseSensitive;
  int isUnsigned;
};

ColumnTypeInfo columnTypeInfo(int fieldType, int fieldLength);

}  // namespace kelpo::driver
