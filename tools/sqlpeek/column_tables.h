// The fixed tables the tool prints from: SQL type names and the column
// attributes dumped for every result column.
#pragma once

#include <array>

namespace kelpo::sqlpeek {

struct ColumnAttribute {
  int number;         // passed to SQLColAttributes as is
  const char *label;  // printed right-aligned
};

// In the order they are dumped. Three numbers (catalog, distinct type,
// schema) are not ODBC 2.x codes; drivers are asked all the same.
extern const std::array<ColumnAttribute, 22> kColumnAttributes;

// Name of an SQL type number as SQLDescribeCol gives it; "unknown" for
// anything not in the table.
const char *typeName(int sqlType);

}  // namespace kelpo::sqlpeek
