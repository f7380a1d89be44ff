// C type codes the driver takes beyond the ones sql.h and sqlext.h name,
// and what the driver knows about each C type it converts into.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace kelpo::driver {

// C type code 16 is taken as SQL_C_CHAR wherever the driver reads or writes
// text (binding, fetching, parameters). The ODBC headers define no C type of
// that number: in unixODBC's sqlext.h no SQL_C_ code is 16 (16 there is
// SQL_COLUMN_OWNER_NAME and SQL_ATTR_FETCH_BOOKMARK_PTR). The trace names
// the two together: a NULL fetched into either shows "(SQL_C_(DB)CHAR)".
constexpr SQLSMALLINT kCharAliasCType = 16;

enum class CTypeKind { Text, Binary, Integer, Float, Double };

// A C type a column value can be written into. Integers hold `size` bytes
// and take the values from `lowest` to `highest`.
struct ResultCType {
  SQLSMALLINT code;
  const char *traceName;  // as the binding trace names it
  CTypeKind kind;
  int size;  // bytes of a number; 0 for text and bytes
  int64_t lowest;
  int64_t highest;
};

inline constexpr ResultCType kResultCTypes[] = {
    {SQL_C_CHAR, "SQL_C_CHAR", CTypeKind::Text, 0, 0, 0},
    {kCharAliasCType, "SQL_C_CHAR", CTypeKind::Text, 0, 0, 0},
    {SQL_C_BINARY, "SQL_C_BINARY", CTypeKind::Binary, 0, 0, 0},
    {SQL_C_LONG, "SQL_C_INTEGER", CTypeKind::Integer, 4, INT32_MIN, INT32_MAX},
    {SQL_C_SLONG, "SQL_C_SLONG", CTypeKind::Integer, 4, INT32_MIN, INT32_MAX},
    {SQL_C_ULONG, "SQL_C_ULONG", CTypeKind::Integer, 4, 0, UINT32_MAX},
    {SQL_C_SHORT, "SQL_C_SHORT", CTypeKind::Integer, 2, INT16_MIN, INT16_MAX},
    {SQL_C_SSHORT, "SQL_C_SSHORT", CTypeKind::Integer, 2, INT16_MIN, INT16_MAX},
    {SQL_C_USHORT, "SQL_C_USHORT", CTypeKind::Integer, 2, 0, UINT16_MAX},
    {SQL_C_TINYINT, "SQL_C_TINYINT", CTypeKind::Integer, 1, INT8_MIN, INT8_MAX},
    {SQL_C_STINYINT, "SQL_C_STINYINT", CTypeKind::Integer, 1, INT8_MIN, INT8_MAX},
    {SQL_C_UTINYINT, "SQL_C_UTINYINT", CTypeKind::Integer, 1, 0, UINT8_MAX},
    {SQL_C_BIT, "SQL_C_BIT", CTypeKind::Integer, 1, 0, 1},
    {SQL_C_FLOAT, "SQL_C_REAL", CTypeKind::Float, 4, 0, 0},
    {SQL_C_DOUBLE, "SQL_C_DOUBLE", CTypeKind::Double, 8, 0, 0},
};

// The entry of `code`, or null for a C type values are not converted into.
inline const ResultCType *findResultCType(SQLSMALLINT code) {
  for (const ResultCType &type : kResultCTypes)
    if (type.code == code) return &type;
  return nullptr;
}

}  // namespace kelpo::driver
