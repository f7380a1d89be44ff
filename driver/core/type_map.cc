#include "type_map.h"

namespace {

constexpr int kIntegerFieldType = 1;
constexpr int kCharFieldType = 2;

// Precision and display size of the numeric types, whatever length the
// server reports for them.
constexpr int kIntegerPrecision = 5;
constexpr int kRealPrecision = 16;

}  // namespace

ColumnTypeInfo columnTypeInfo(int fieldType, int fieldLength) {
  if (fieldType == kIntegerFieldType)
    return {SQL_INTEGER, "INTeger", kIntegerPrecision, SQL_ALL_EXCEPT_LIKE, 0, 0};
  if (fieldType == kCharFieldType)
    return {SQL_CHAR, "CHARacter", fieldLength, SQL_SEARCHABLE, 1, 1};
  if (fieldType == kRealFieldType)
    return {SQL_REAL, "REAL", kRealPrecision, SQL_ALL_EXCEPT_LIKE, 0, 0};
  return {0, "", 0, SQL_UNSEARCHABLE, 0, 0};
}
