#include "sql_translate.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>

#include "column_checks.h"
#include "sql_tokens.h"

namespace msqlsrv {
namespace {

// The statement kind from its leading words, or nothing for a statement mSQL
// does not have (PRAGMA, ATTACH, triggers, views, ...).
std::optional<StatementKind> classify(const std::vector<Token> &tokens) {
  const Token &first = tokens[0];
  auto next = [&](std::size_t i) -> const Token * {
    return i < tokens.size() ? &tokens[i] : nullptr;
  };
  if (isWord(first, "SELECT")) return StatementKind::Select;
  if (isWord(first, "INSERT")) return StatementKind::Insert;
  if (isWord(first, "UPDATE")) return StatementKind::Update;
  if (isWord(first, "DELETE")) return StatementKind::Delete;
  if (isWord(first, "CREATE")) {
    const Token *what = next(1);
    if (what && isWord(*what, "UNIQUE")) what = next(2);
    if (what && (isWord(*what, "TABLE") || isWord(*what, "INDEX"))) {
      return StatementKind::Definition;
    }
  }
  if (isWord(first, "DROP")) {
    const Token *what = next(1);
    if (what && (isWord(*what, "TABLE") || isWord(*what, "INDEX"))) {
      return StatementKind::Definition;
    }
  }
  return std::nullopt;
}

// Two operator symbols are always kept apart so that they never fuse into a
// comment opener ("--", "/*") or into another operator ("<" ">"). Brackets,
// commas and dots need no space, which keeps expression column names such
// as count(*) as the client wrote them.
bool needsSpace(const Token &before, const Token &after) {
  if (isSymbol(before, "(") || isSymbol(before, ".")) return false;
  if (isSymbol(after, ")") || isSymbol(after, ",") || isSymbol(after, ".")) return false;
  if (before.kind == TokenKind::Word && isSymbol(after, "(")) return false;
  return true;
}

// The value of a number written as plain decimal digits that fits in 64
// bits; nothing for a real, a bigger integer (SQLite makes a REAL of it, or
// behind a minus INT64_MIN) or anything else, which stays as written.
std::optional<std::int64_t> plainInteger(std::string_view text) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kLargest - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (text.empty()) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

bool isAnyWord(const Token &token, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words)
    if (isWord(token, word)) return true;
  return false;
}

// Whether the bracket at tokens[open] holds what SQLite reads as written:
// a window (OVER (...), WINDOW w AS (...)) or the size of a type in
// CAST(x AS CHAR(10)), where the grammar takes only a number.
bool opensWrittenBracket(const std::vector<Token> &tokens, std::size_t open) {
  if (open == 0 || tokens[open - 1].kind != TokenKind::Word) return false;
  if (isAnyWord(tokens[open - 1], {"OVER", "AS"})) return true;
  // A type name is one or more words after AS, inside CAST's bracket.
  std::size_t at = open - 1;
  while (at > 0 && tokens[at].kind == TokenKind::Word && !isWord(tokens[at], "AS")) --at;
  if (!isWord(tokens[at], "AS")) return false;
  int depth = 0;
  while (at-- > 0) {
    if (isSymbol(tokens[at], ")")) {
      ++depth;
    } else if (isSymbol(tokens[at], "(")) {
      if (depth == 0) return at > 0 && isWord(tokens[at - 1], "CAST");
      --depth;
    }
  }
  return false;
}

// Follows a statement token by token and tells where a number must stay
// as written: in a select list or a RETURNING list (a result column is
// named by its text), in ORDER BY and GROUP BY (a number there is a
// column's position), in the brackets opensWrittenBracket names, and
// everywhere nested in those.
class WrittenNumbers {
 public:
  // Called for every token in order, before it is written.
  void see(const std::vector<Token> &tokens, std::size_t i) {
    const Token &token = tokens[i];
    if (isSymbol(token, "(")) {
      ++depth_;
      if (region_ == Region::None && opensWrittenBracket(tokens, i)) start(Region::Bracket);
    } else if (isSymbol(token, ")")) {
      if (region_ != Region::None && depth_ == regionDepth_) region_ = Region::None;
      --depth_;
    } else if (token.kind == TokenKind::Word) {
      if (depth_ == regionDepth_ && endsRegion(token)) region_ = Region::None;
      if (region_ != Region::None) return;
      if (isAnyWord(token, {"SELECT", "RETURNING"})) {
        start(Region::SelectList);
      } else if (isAnyWord(token, {"ORDER", "GROUP"}) && i + 1 < tokens.size() &&
                 isWord(tokens[i + 1], "BY")) {
        start(Region::OrderOrGroup);
      }
    }
  }
  bool written() const { return region_ != Region::None; }

 private:
  enum class Region { None, SelectList, OrderOrGroup, Bracket };
  void start(Region region) {
    region_ = region;
    regionDepth_ = depth_;
  }
  // The words that end a select list or an ORDER BY or GROUP BY at its
  // own depth.
  bool endsRegion(const Token &word) const {
    switch (region_) {
      case Region::SelectList:
        return isAnyWord(word, {"FROM", "WHERE", "GROUP", "HAVING", "WINDOW", "ORDER", "LIMIT",
                                "UNION", "INTERSECT", "EXCEPT"});
      case Region::OrderOrGroup:
        return isAnyWord(
            word, {"HAVING", "WINDOW", "ORDER", "LIMIT", "OFFSET", "UNION", "INTERSECT", "EXCEPT"});
      case Region::None:
      case Region::Bracket: return false;
    }
    return false;
  }
  Region region_ = Region::None;
  int depth_ = 0;
  int regionDepth_ = 0;
};

}  // namespace

kelpo::Status Translator::translate(std::string_view query, Translation &out, Integers integers) {
  if (kelpo::Status tokenized = tokenize(query, tokens_); !tokenized.ok()) return tokenized;
  std::vector<Token> &tokens = tokens_;
  while (!tokens.empty() && isSymbol(tokens.back(), ";")) tokens.pop_back();
  if (tokens.empty()) {
    return kelpo::Status::failure("Empty query");
  }
  std::size_t strings = 0;
  for (const Token &token : tokens) {
    if (isSymbol(token, ";")) {
      return kelpo::Status::failure("Only one statement per query");
    }
    // Anywhere, subqueries included: a recursive one never needs to end.
    if (isWord(token, "WITH")) {
      return kelpo::Status::failure("WITH is not supported (mSQL has no common table expressions)");
    }
    if (token.kind == TokenKind::String) ++strings;
  }
  std::optional<StatementKind> kind = classify(tokens);
  if (!kind) {
    return kelpo::Status::failure("Unsupported statement \"" +
                                  std::string(tokens[0].text.substr(0, 40)) + "\"");
  }
  // mSQL names the table of an index when dropping it: DROP INDEX i FROM t.
  std::size_t end = tokens.size();
  if (isWord(tokens[0], "DROP") && isWord(tokens[1], "INDEX") && tokens.size() == 5 &&
      isWord(tokens[3], "FROM")) {
    end = 3;
  }

  out.kind = *kind;
  out.sql.clear();
  out.parameters.clear();
  out.texts.clear();
  out.boundIntegers = false;
  // A definition keeps its numbers (sizes, defaults); so does a statement
  // whose strings leave no room for more parameters.
  const bool bindNumbers = integers == Integers::Bound && *kind != StatementKind::Definition &&
                           strings < kMostParameters;
  std::size_t numbersLeft = bindNumbers ? kMostParameters - strings : 0;
  WrittenNumbers written;
  for (std::size_t i = 0; i < end; ++i) {
    const Token &token = tokens[i];
    if (bindNumbers) written.see(tokens, i);
    if (i > 0 && needsSpace(tokens[i - 1], token)) out.sql += ' ';
    switch (token.kind) {
      case TokenKind::String: {
        out.sql += '?';
        Parameter parameter;
        parameter.offset = out.texts.size();
        appendValue(token, out.texts);
        parameter.length = out.texts.size() - parameter.offset;
        out.parameters.push_back(parameter);
        break;
      }
      case TokenKind::Word:
        // CLIKE, mSQL's case-blind LIKE, rides on SQLite's MATCH operator,
        // which calls the match() function the session defines.
        if (isWord(token, "_ROWID"))
          out.sql += "rowid";
        else if (isWord(token, "CLIKE"))
          out.sql += "MATCH";
        else
          out.sql += token.text;
        break;
      case TokenKind::Number: {
        std::optional<std::int64_t> value;
        if (numbersLeft > 0 && !written.written()) value = plainInteger(token.text);
        if (!value) {
          out.sql += token.text;
          break;
        }
        --numbersLeft;
        out.boundIntegers = true;
        out.sql += '?';
        Parameter parameter;
        parameter.type = Parameter::Type::Integer;
        parameter.integer = *value;
        out.parameters.push_back(parameter);
        break;
      }
      case TokenKind::Symbol: out.sql += token.text; break;
    }
  }
  // Typed columns: the table's checks go in before its closing bracket.
  if (std::string checks = tableChecks(tokens); !checks.empty())
    out.sql.insert(out.sql.size() - 1, checks);
  return kelpo::Status::success();
}

kelpo::StatusOr<Translation> translateQuery(std::string_view query) {
  Translation out;
  if (kelpo::Status done = Translator().translate(query, out); !done.ok()) return done;
  return out;
}

}  // namespace msqlsrv
