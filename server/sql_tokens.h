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

struct Token {
  TokenKind kind;
  std::string text;  // for String the decoded value, otherwise the source text
};

// Splits `sql` into tokens; fails on a character or literal the language
// does not have.
kelpo::StatusOr<std::vector<Token>> tokenize(std::string_view sql);

// Whether `token` is the word `upper` (given in upper case), in any case.
bool isWord(const Token &token, std::string_view upper);
bool isSymbol(const Token &token, std::string_view text);

}  // namespace msqlsrv
