// mSQL type codes and lengths for result columns, from the declared column
// types SQLite keeps, or from the values of an expression column.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "msql_wire.h"

namespace msqlsrv {

struct MsqlType {
  int code = msql::wire::kCharType;
  int length = 0;
};

// The type of a declared column ("INT", "UINT", "CHAR(10)", "TEXT(200)",
// "REAL", in any case and spacing); nothing for a type it does not know.
std::optional<MsqlType> typeFromDeclared(std::string_view declared, int level);

// What a declared type lets its column hold.
struct ValueRule {
  enum class Kind { Integer, Real, Text };
  Kind kind = Kind::Text;
  long long least = 0;  // Integer: the range
  long long most = 0;
  int longestText = 0;  // Text: the most bytes; 0 when any length goes
};

// The rule of a declared type; nothing for a type msqlsrv does not check.
// TEXT(n) gives only the usual length, so it sets no limit.
std::optional<ValueRule> valueRuleFromDeclared(std::string_view declared);

// What the values of a column without a declared type looked like.
struct ValueShape {
  bool sawInteger = false;
  bool sawReal = false;
  bool sawText = false;
  std::size_t longestText = 0;
};

// The type of an expression column, such as count(*) (INT) or max(price).
MsqlType typeFromValues(const ValueShape &shape, int level);

}  // namespace msqlsrv
