/*
 * Maps the declared column types that SQLite keeps, and the kinds of value seen in an expression
 * column, to mSQL wire type codes and lengths. It also derives the value rule each declared type
 * imposes. parseDeclared normalizes a declaration once, dropping blanks, upper-casing the name and
 * reading digits in parentheses as the length. typeFromDeclared and valueRuleFromDeclared both
 * start from it, so they accept exactly the same spellings.
 */
#include "column_type.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

namespace msqlsrv {
namespace {

namespace wire = msql::wire;

// A length with more digits is not a length (and would not fit an int).
constexpr std::size_t kMostLengthDigits = 9;

// A declared type cut into its name (upper case) and length.
struct Declared {
  std::string name;
  // Stays 0 when the declaration has no parentheses or empty ones.
  int length = 0;
};

// Whitespace is skipped everywhere, so "CHAR ( 20 )" gives CHAR with length 20. A non-digit inside
// parentheses, as in "CHAR(x)", rejects the whole declaration. Empty input gives an empty name,
// which no name test matches.
std::optional<Declared> parseDeclared(std::string_view declared) {
  Declared out;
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
      out.name += static_cast<char>(std::toupper(u));
    }
  }
  if (!digits.empty()) {
    // Nine digits reach at most 999999999, which fits an int, so stoi cannot throw. Leading zeros
    // count toward the limit: "0000000001" is rejected.
    if (digits.size() > kMostLengthDigits) return std::nullopt;
    out.length = std::stoi(digits);
  }
  return out;
}

bool isIntegerName(const std::string &name) {
  return name == "INT" || name == "UINT" || name == "INTEGER" || name == "SMALLINT";
}
bool isTextName(const std::string &name) {
  return name == "CHAR" || name == "TEXT" || name == "VARCHAR";
}
bool isRealName(const std::string &name) {
  return name == "REAL" || name == "FLOAT" || name == "DOUBLE";
}

}  // namespace

std::optional<MsqlType> typeFromDeclared(std::string_view declared, int level) {
  std::optional<Declared> parsed = parseDeclared(declared);
  if (!parsed) return std::nullopt;
  const std::string &name = parsed->name;
  int length = parsed->length;
  // Integers are 4 bytes on the wire whatever length was declared.
  if (isIntegerName(name)) return MsqlType{wire::kIntType, 4};
  // With no declared length this is 0, for example for a plain "TEXT".
  if (isTextName(name)) return MsqlType{wire::kCharType, length};
  if (isRealName(name)) return MsqlType{wire::realType(level), 8};
  return std::nullopt;
}

std::optional<ValueRule> valueRuleFromDeclared(std::string_view declared) {
  std::optional<Declared> parsed = parseDeclared(declared);
  if (!parsed) return std::nullopt;
  const std::string &name = parsed->name;
  ValueRule rule;
  if (isIntegerName(name)) {
    rule.kind = ValueRule::Kind::Integer;
    // least keeps its default of 0, so UINT runs from 0 to 4294967295.
    if (name == "UINT") {
      rule.most = std::numeric_limits<uint32_t>::max();
    } else if (name == "SMALLINT") {
      rule.least = std::numeric_limits<int16_t>::min();
      rule.most = std::numeric_limits<int16_t>::max();
    } else {
      rule.least = std::numeric_limits<int32_t>::min();
      rule.most = std::numeric_limits<int32_t>::max();
    }
    return rule;
  }
  if (isRealName(name)) {
    rule.kind = ValueRule::Kind::Real;
    return rule;
  }
  if (isTextName(name)) {
    rule.kind = ValueRule::Kind::Text;
    // TEXT's length gives no limit, and CHAR or VARCHAR without a length leaves 0, which also
    // means no limit.
    if (name != "TEXT") rule.longestText = parsed->length;
    return rule;
  }
  return std::nullopt;
}

MsqlType typeFromValues(const ValueShape &shape, int level) {
  // Text wins over real, and real over integer: a column that held 3, 2.5 and "abc" is CHAR. Its
  // length is the longest text seen, and at least 1.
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
