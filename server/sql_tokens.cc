#include "sql_tokens.h"

namespace msqlsrv {
namespace {

bool isWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return isWordStart(c) || isDigit(c) || c == '$'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Decodes a quoted literal starting at sql[i] == '\''; advances i past it.
bool readString(std::string_view sql, std::size_t &i, std::string &value, std::string &error) {
  ++i;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\\') {
      if (i + 1 >= sql.size()) break;
      value += sql[i + 1];
      i += 2;
    } else if (c == '\'') {
      if (i + 1 < sql.size() && sql[i + 1] == '\'') {
        value += '\'';
        i += 2;
      } else {
        ++i;
        return true;
      }
    } else {
      value += c;
      ++i;
    }
  }
  error = "Unterminated string";
  return false;
}

bool readNumber(std::string_view sql, std::size_t &i, std::string &text, std::string &error) {
  std::size_t start = i;
  while (i < sql.size() && isDigit(sql[i])) ++i;
  if (i < sql.size() && sql[i] == '.') {
    ++i;
    while (i < sql.size() && isDigit(sql[i])) ++i;
  }
  if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
    std::size_t mark = i++;
    if (i < sql.size() && (sql[i] == '+' || sql[i] == '-')) ++i;
    if (i < sql.size() && isDigit(sql[i])) {
      while (i < sql.size() && isDigit(sql[i])) ++i;
    } else {
      i = mark;
    }
  }
  text.assign(sql.substr(start, i - start));
  if (text == "." || (i < sql.size() && isWordChar(sql[i]))) {
    error = "Bad number near \"" + std::string(sql.substr(start, 20)) + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool tokenize(std::string_view sql, std::vector<Token> &tokens, std::string &error) {
  std::size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (isSpace(c)) {
      ++i;
    } else if (isWordStart(c)) {
      std::size_t start = i;
      while (i < sql.size() && isWordChar(sql[i])) ++i;
      tokens.push_back({TokenKind::Word, std::string(sql.substr(start, i - start))});
    } else if (isDigit(c) || (c == '.' && i + 1 < sql.size() && isDigit(sql[i + 1]))) {
      Token token{TokenKind::Number, {}};
      if (!readNumber(sql, i, token.text, error)) return false;
      tokens.push_back(std::move(token));
    } else if (c == '\'') {
      Token token{TokenKind::String, {}};
      if (!readString(sql, i, token.text, error)) return false;
      tokens.push_back(std::move(token));
    } else {
      static constexpr std::string_view kPairs[] = {"<=", ">=", "<>", "!="};
      std::string_view two = sql.substr(i, 2);
      bool pair = false;
      for (std::string_view p : kPairs) pair = pair || two == p;
      if (pair) {
        tokens.push_back({TokenKind::Symbol, std::string(two)});
        i += 2;
        continue;
      }
      static constexpr std::string_view kSingles = "=<>+-*/%(),.;";
      if (kSingles.find(c) == std::string_view::npos) {
        error = "Unexpected character";
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) {
          error += " '";
          error += c;
          error += "'";
        }
        error += " in query";
        return false;
      }
      tokens.push_back({TokenKind::Symbol, std::string(1, c)});
      ++i;
    }
  }
  return true;
}

}  // namespace msqlsrv
