#include "column_type.h"

#include <cctype>
#include <string>

namespace msqlsrv {
namespace {

namespace wire = msql::wire;

// A length with more digits is not a length (and would not fit an int).
constexpr std::size_t kMostLengthDigits = 9;

}  // namespace

std::optional<MsqlType> typeFromDeclared(std::string_view declared, int level) {
  std::string name;
  std::string digits;
  bool inParens = false;
  for (char c : declared) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isspace(u)) continue;
    if (c == '(') {
      inParens = true;
    } else if (c == ')') {
      inParens = false;
    } else if (inParens) {
      if (!std::isdigit(u)) return std::nullopt;
      digits += c;
    } else {
      name += static_cast<char>(std::toupper(u));
    }
  }
  int length = 0;
  if (!digits.empty()) {
    if (digits.size() > kMostLengthDigits) return std::nullopt;
    length = std::stoi(digits);
  }
  if (name == "INT" || name == "UINT" || name == "INTEGER" || name == "SMALLINT") {
    return MsqlType{wire::kIntType, 4};
  }
  if (name == "CHAR" || name == "TEXT" || name == "VARCHAR")
    return MsqlType{wire::kCharType, length};
  if (name == "REAL" || name == "FLOAT" || name == "DOUBLE") {
    return MsqlType{wire::realType(level), 8};
  }
  return std::nullopt;
}

MsqlType typeFromValues(const ValueShape &shape, int level) {
  if (shape.sawText) {
    return MsqlType{wire::kCharType,
                    static_cast<int>(shape.longestText > 0 ? shape.longestText : 1)};
  }
  if (shape.sawReal) return MsqlType{wire::realType(level), 8};
  if (shape.sawInteger) return MsqlType{wire::kIntType, 4};
  // Only NULLs (or no rows): text is the type every client can take.
  return MsqlType{wire::kCharType, 1};
}

}  // namespace msqlsrv
