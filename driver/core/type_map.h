// The result type mapping: mSQL field type codes onto the ODBC SQL types the
// driver supports, and what result description reports for each.
#pragma once

#include "records.h"

struct ColumnTypeInfo {
  int sqlType;           // SQL_INTEGER, SQL_CHAR, SQL_REAL, or 0 when unknown
  const char *typeName;  // "INTeger", "CHARacter", "REAL", or ""
  int precision;
  int displaySize;  // characters of the longest value as text
  int searchable;   // SQL_ALL_EXCEPT_LIKE, SQL_SEARCHABLE, SQL_UNSEARCHABLE
  int caseSensitive;
  int isUnsigned;
};

// The field type code of the real-number type: 4 for mSQL 2.x servers, 3 for
// mSQL 1.x servers.
#ifdef KELPO_MSQL1
constexpr int kRealFieldType = 3;
#else
constexpr int kRealFieldType = 4;
#endif

ColumnTypeInfo columnTypeInfo(int fieldType, int fieldLength);
