#include "sql_translate.h"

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

}  // namespace

kelpo::StatusOr<Translation> translateQuery(std::string_view query) {
  kelpo::StatusOr<std::vector<Token>> tokenized = tokenize(query);
  if (!tokenized.ok()) return tokenized.status();
  std::vector<Token> &tokens = *tokenized;
  while (!tokens.empty() && isSymbol(tokens.back(), ";")) tokens.pop_back();
  if (tokens.empty()) {
    return kelpo::Status::failure("Empty query");
  }
  for (const Token &token : tokens) {
    if (isSymbol(token, ";")) {
      return kelpo::Status::failure("Only one statement per query");
    }
  }
  std::optional<StatementKind> kind = classify(tokens);
  if (!kind) {
    return kelpo::Status::failure("Unsupported statement \"" + tokens[0].text.substr(0, 40) + "\"");
  }
  // mSQL names the table of an index when dropping it: DROP INDEX i FROM t.
  std::size_t end = tokens.size();
  if (isWord(tokens[0], "DROP") && isWord(tokens[1], "INDEX") && tokens.size() == 5 &&
      isWord(tokens[3], "FROM")) {
    end = 3;
  }

  Translation out;
  out.kind = *kind;
  for (std::size_t i = 0; i < end; ++i) {
    const Token &token = tokens[i];
    if (i > 0 && needsSpace(tokens[i - 1], token)) out.sql += ' ';
    switch (token.kind) {
      case TokenKind::String:
        out.sql += '?';
        out.parameters.push_back(token.text);
        break;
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
      case TokenKind::Number:
      case TokenKind::Symbol: out.sql += token.text; break;
    }
  }
  // Typed columns: the table's checks go in before its closing bracket.
  if (std::string checks = tableChecks(tokens); !checks.empty())
    out.sql.insert(out.sql.size() - 1, checks);
  return out;
}

}  // namespace msqlsrv
