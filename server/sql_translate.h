// Turns an mSQL query into one SQLite statement. The text is rebuilt from
// tokens: every string literal becomes a bound parameter, so no value can
// change what the statement does, and only the statements mSQL has pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace msqlsrv {

enum class StatementKind { Select, Insert, Update, Delete, Definition };

struct Translation {
  StatementKind kind = StatementKind::Definition;
  std::string sql;                      // SQLite text with ? for each literal
  std::vector<std::string> parameters;  // the literal values, in order
};

kelpo::StatusOr<Translation> translateQuery(std::string_view query);

}  // namespace msqlsrv
