#include "type_map.h"

#include "driver_profile.h"
#include "msql_wire.h"

namespace kelpo::driver {

namespace {

// Precision of the numeric types, whatever length the server reports.
constexpr int kIntegerPrecision = 5;
constexpr int kRealPrecision = 16;

// Display sizes: clients allocate the display size and a NUL for a value
// bound as text, so these match what a character binding needs ("-2147483648"
// for an integer, 31 characters for a real).
constexpr int kIntegerDisplaySize = 11;
constexpr int kRealDisplaySize = 31;

}  // namespace

ColumnTypeInfo columnTypeInfo(int fieldType, int fieldLength) {
  if (fieldType == msql::wire::kIntType)
    return {SQL_INTEGER, "INTeger", kIntegerPrecision, kIntegerDisplaySize, SQL_ALL_EXCEPT_LIKE,
            0,           0};
  if (fieldType == msql::wire::kCharType)
    return {SQL_CHAR, "CHARacter", fieldLength, fieldLength, SQL_SEARCHABLE, 1, 1};
  // The server keeps a REAL as a C double: described as SQL_REAL, clients
  // would read it into a float and lose digits or overflow.
  if (fieldType == profile::kRealFieldType)
    return {SQL_DOUBLE, "REAL", kRealPrecision, kRealDisplaySize, SQL_ALL_EXCEPT_LIKE, 0, 0};
  return {0, "", 0, 0, SQL_UNSEARCHABLE, 0, 0};
}

}  // namespace kelpo::driver
