// Turns an mSQL query into one SQLite statement. The text is rebuilt from
// tokens: every string literal becomes a bound parameter, so no value can
// change what the statement does, and only the statements mSQL has pass.
// Integer literals become parameters too wherever SQLite treats a parameter
// as it treats the number, so that the same query with other numbers is the
// same SQLite statement and a kept one serves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql_tokens.h"
#include "status.h"

namespace msqlsrv {

enum class StatementKind { Select, Insert, Update, Delete, Definition };

// One ? in the statement: a text (kept in Translation::texts, so that the
// parameters need no allocation of their own) or a 64-bit integer.
struct Parameter {
  enum class Type { Text, Integer };
  Type type = Type::Text;
  std::int64_t integer = 0;
  std::size_t offset = 0;  // of a text in Translation::texts
  std::size_t length = 0;
};

struct Translation {
  StatementKind kind = StatementKind::Definition;
  std::string sql;                    // SQLite text with ? for each literal
  std::vector<Parameter> parameters;  // the literal values, in order
  std::string texts;                  // the text parameters, one after another
  bool boundIntegers = false;         // some of the parameters stand for integers

  std::string_view text(const Parameter &parameter) const {
    return std::string_view(texts).substr(parameter.offset, parameter.length);
  }
};

// SQLite's default ceiling on the ?s of one statement; integers past it stay
// in the text (a request within the largest payload never gets near it).
constexpr std::size_t kMostParameters = 32766;

// Translates one query after another, into buffers kept from the last.
class Translator {
 public:
  // Integers as parameters where they mean the same, or all as written.
  enum class Integers { Bound, AsWritten };
  // Translates into `out`, reusing its buffers too; `out` is unspecified
  // after a failure.
  kelpo::Status translate(std::string_view query, Translation &out,
                          Integers integers = Integers::Bound);

 private:
  std::vector<Token> tokens_;
};

kelpo::StatusOr<Translation> translateQuery(std::string_view query);

}  // namespace msqlsrv
