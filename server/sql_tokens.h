// The tokenizer for the SQL that mSQL clients send. String literals use the
// backslash as escape character: it makes the next character plain data
// (\' and \\ as the drivers write them); a doubled quote is accepted too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace msqlsrv {

enum class TokenKind { Word, Number, String, Symbol };

// A token points into the text it was read from, which must outlive it.
struct Token {
  TokenKind kind;
  std::string_view text;  // the source text; for String what is between the quotes
  bool escaped = false;   // a String with escapes in it: appendValue resolves them
};

// Splits `sql` into `tokens` (emptied first; its capacity is kept); fails on
// a character or literal the language does not have.
kelpo::Status tokenize(std::string_view sql, std::vector<Token> &tokens);
kelpo::StatusOr<std::vector<Token>> tokenize(std::string_view sql);

// Appends a String token's value, its escapes resolved.
void appendValue(const Token &token, std::string &out);

// Whether `token` is the word `upper` (given in upper case), in any case.
// Inline, as the translation asks this of every token many times over.
inline bool isWord(const Token &token, std::string_view upper) {
  if (token.kind != TokenKind::Word || token.text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    char c = token.text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}
inline bool isSymbol(const Token &token, std::string_view text) {
  return token.kind == TokenKind::Symbol && token.text == text;
}

}  // namespace msqlsrv
