#include "type_map.h"

namespace {

constexpr int kIntegerFieldType = 1;
constexpr int kCharFieldType = 2;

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
  if (fieldType == kIntegerFieldType)
    return {SQL_INTEGER, "INTeger", kIntegerPrecision, kIntegerDisplaySize, SQL_ALL_EXCEPT_LIKE,
            0,           0};
  if (fieldType == kCharFieldType)
    return {SQL_CHAR, "CHARacter", fieldLength, fieldLength, SQL_SEARCHABLE, 1, 1};
  if (fieldType == kRealFieldType)
    return {SQL_REAL, "REAL", kRealPrecision, kRealDisplaySize, SQL_ALL_EXCEPT_LIKE, 0, 0};
  return {0, "", 0, 0, SQL_UNSEARCHABLE, 0, 0};
}
