#include "column_checks.h"

#include <cctype>

#include "column_type.h"

namespace msqlsrv {
namespace {

// The beginnings of our messages; a check's name is one of them, completed
// with the column and its type.
constexpr std::string_view kInvalidValue = "Invalid value for column ";
constexpr std::string_view kOutOfRange = "Value out of range for column ";
constexpr std::string_view kTooLong = "Value too long for column ";
constexpr std::string_view kCheckFailed = "CHECK constraint failed: ";

// A table constraint rather than a column starts with one of these.
bool startsConstraint(const Token &token) {
  return isWord(token, "PRIMARY") || isWord(token, "UNIQUE") || isWord(token, "CHECK") ||
         isWord(token, "CONSTRAINT") || isWord(token, "FOREIGN");
}

// The declared type as the client will see it named: "CHAR(10)", "REAL".
std::string typeLabel(const std::vector<Token> &tokens, std::size_t at, std::size_t end) {
  std::string label;
  for (char c : tokens[at].text)
    label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (at + 3 < end && isSymbol(tokens[at + 1], "(") && tokens[at + 2].kind == TokenKind::Number &&
      isSymbol(tokens[at + 3], ")")) {
    label += "(" + std::string(tokens[at + 2].text) + ")";
  }
  return label;
}

void addCheck(std::string &out, std::string_view message, const std::string &column,
              const std::string &type, const std::string &condition) {
  // The name quotes the column as msqlsrv's messages do; inside the quoted
  // name its quotes are doubled. Column names are plain words.
  out += ", CONSTRAINT \"";
  out += message;
  out += "\"\"" + column + "\"\" (" + type + ")\" CHECK (" + condition + ")";
}

void addColumnChecks(std::string &out, const std::string &column, const std::string &type) {
  std::optional<ValueRule> rule = valueRuleFromDeclared(type);
  if (!rule) return;
  std::string quoted = "\"" + column + "\"";
  switch (rule->kind) {
    case ValueRule::Kind::Integer:
      addCheck(out, kInvalidValue, column, type, "typeof(" + quoted + ") IN ('integer', 'null')");
      addCheck(out, kOutOfRange, column, type,
               quoted + " BETWEEN " + std::to_string(rule->least) + " AND " +
                   std::to_string(rule->most));
      break;
    case ValueRule::Kind::Real:
      // REAL affinity has made every number a real before the check runs.
      addCheck(out, kInvalidValue, column, type, "typeof(" + quoted + ") IN ('real', 'null')");
      break;
    case ValueRule::Kind::Text:
      addCheck(out, kInvalidValue, column, type, "typeof(" + quoted + ") IN ('text', 'null')");
      // Lengths count bytes, as the column's length does on the wire.
      if (rule->longestText > 0) {
        addCheck(out, kTooLong, column, type,
                 "length(CAST(" + quoted + " AS BLOB)) <= " + std::to_string(rule->longestText));
      }
      break;
  }
}

}  // namespace

std::string tableChecks(const std::vector<Token> &tokens) {
  std::string out;
  if (tokens.size() < 5 || !isWord(tokens[0], "CREATE") || !isWord(tokens[1], "TABLE") ||
      !isSymbol(tokens.back(), ")")) {
    return out;
  }
  std::size_t listStart = 2;  // past the table's name (and IF NOT EXISTS)
  while (listStart < tokens.size() && tokens[listStart].kind == TokenKind::Word) ++listStart;
  if (listStart == 2 || !isSymbol(tokens[listStart], "(")) return out;
  std::size_t end = tokens.size() - 1;
  std::size_t item = listStart + 1;  // where the current column or constraint starts
  int depth = 0;
  for (std::size_t i = item; i <= end; ++i) {
    const Token &token = tokens[i];
    if (i < end && isSymbol(token, "(")) {
      ++depth;
    } else if (i < end && isSymbol(token, ")")) {
      if (--depth < 0) return std::string();  // the list closed early: not ours to read
    } else if (i == end || (depth == 0 && isSymbol(token, ","))) {
      if (i == end && depth != 0) return std::string();
      if (item + 1 < i && tokens[item].kind == TokenKind::Word && !startsConstraint(tokens[item]) &&
          tokens[item + 1].kind == TokenKind::Word) {
        addColumnChecks(out, std::string(tokens[item].text), typeLabel(tokens, item + 1, i));
      }
      item = i + 1;
    }
  }
  return out;
}

std::optional<std::string_view> checkFailure(std::string_view sqliteMessage) {
  if (sqliteMessage.substr(0, kCheckFailed.size()) != kCheckFailed) return std::nullopt;
  std::string_view name = sqliteMessage.substr(kCheckFailed.size());
  for (std::string_view ours : {kInvalidValue, kOutOfRange, kTooLong}) {
    if (name.substr(0, ours.size()) == ours) return name;
  }
  return std::nullopt;
}

}  // namespace msqlsrv
