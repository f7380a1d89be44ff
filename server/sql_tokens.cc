/*
 * Splits SQL text into word, number, string and symbol tokens whose text views point into the
 * input, so nothing is copied. tokenize walks the text once, handing off to readString and
 * readNumber, which advance the shared index past what they read. A string token keeps its escapes
 * raw and only sets escaped; appendValue resolves them when the value is needed. An unknown
 * character or a malformed literal stops tokenizing with a failure.
 */
#include "sql_tokens.h"

#include <utility>

namespace msqlsrv {
namespace {

bool isWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return isWordStart(c) || isDigit(c) || c == '$'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads a quoted literal starting at sql[i] == '\''; advances i past it.
// The token's text is what lies between the quotes.
kelpo::Status readString(std::string_view sql, std::size_t &i, Token &token) {
  // The opening quote is skipped; a backslash or a doubled quote consumes two characters, so
  // 'O\'Neil' yields the text O\'Neil with escaped set, and a backslash as the last character
  // leaves the loop as unterminated.
  std::size_t start = ++i;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\\') {
      if (i + 1 >= sql.size()) break;
      token.escaped = true;
      i += 2;
    } else if (c == '\'') {
      if (i + 1 < sql.size() && sql[i + 1] == '\'') {
        token.escaped = true;
        i += 2;
      } else {
        token.text = sql.substr(start, i - start);
        ++i;
        return kelpo::Status::success();
      }
    } else {
      ++i;
    }
  }
  return kelpo::Status::failure("Unterminated string");
}

kelpo::Status readNumber(std::string_view sql, std::size_t &i, std::string_view &text) {
  std::size_t start = i;
  while (i < sql.size() && isDigit(sql[i])) ++i;
  if (i < sql.size() && sql[i] == '.') {
    ++i;
    while (i < sql.size() && isDigit(sql[i])) ++i;
  }
  if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
    // mark keeps the position of the e: in "1e+" no digit follows, so i goes back to the e, and
    // the check below then fails because e is a word character.
    std::size_t mark = i++;
    if (i < sql.size() && (sql[i] == '+' || sql[i] == '-')) ++i;
    if (i < sql.size() && isDigit(sql[i])) {
      while (i < sql.size() && isDigit(sql[i])) ++i;
    } else {
      i = mark;
    }
  }
  text = sql.substr(start, i - start);
  // A number may not run into a word, so "12abc" fails; the message quotes at most 20 characters
  // from the number's start.
  if (text == "." || (i < sql.size() && isWordChar(sql[i]))) {
    return kelpo::Status::failure("Bad number near \"" + std::string(sql.substr(start, 20)) + "\"");
  }
  return kelpo::Status::success();
}

}  // namespace

kelpo::Status tokenize(std::string_view sql, std::vector<Token> &tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (isSpace(c)) {
      ++i;
    } else if (isWordStart(c)) {
      std::size_t start = i;
      while (i < sql.size() && isWordChar(sql[i])) ++i;
      tokens.push_back({TokenKind::Word, sql.substr(start, i - start)});
    } else if (isDigit(c) || (c == '.' && i + 1 < sql.size() && isDigit(sql[i + 1]))) {
      Token token{TokenKind::Number, {}};
      if (kelpo::Status read = readNumber(sql, i, token.text); !read.ok()) return read;
      tokens.push_back(token);
    } else if (c == '\'') {
      Token token{TokenKind::String, {}};
      if (kelpo::Status read = readString(sql, i, token); !read.ok()) return read;
      tokens.push_back(token);
    } else {
      static constexpr std::string_view kPairs[] = {"<=", ">=", "<>", "!="};
      // substr stops at the end, so a final character gives a one-character view that matches no
      // pair. Pairs are checked before single symbols so <= is one token, while "< =" with a space
      // stays two.
      std::string_view two = sql.substr(i, 2);
      bool pair = false;
      for (std::string_view p : kPairs) pair = pair || two == p;
      if (pair) {
        tokens.push_back({TokenKind::Symbol, two});
        i += 2;
        continue;
      }
      static constexpr std::string_view kSingles = "=<>+-*/%(),.;";
      if (kSingles.find(c) == std::string_view::npos) {
        std::string error = "Unexpected character";
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) {
          error += " '";
          error += c;
          error += "'";
        }
        error += " in query";
        return kelpo::Status::failure(std::move(error));
      }
      tokens.push_back({TokenKind::Symbol, sql.substr(i, 1)});
      ++i;
    }
  }
  return kelpo::Status::success();
}

kelpo::StatusOr<std::vector<Token>> tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  if (kelpo::Status done = tokenize(sql, tokens); !done.ok()) return done;
  return tokens;
}

void appendValue(const Token &token, std::string &out) {
  if (!token.escaped) {
    out += token.text;
    return;
  }
  std::string_view text = token.text;
  // readString leaves no lone backslash or lone quote in the text, so skipping one always lands on
  // a character: O\'Neil gives O'Neil and x''y gives x'y.
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash makes the next character plain data; inside the token a
    // quote only comes doubled.
    if (text[i] == '\\' || text[i] == '\'') ++i;
    out += text[i];
  }
}

}  // namespace msqlsrv
