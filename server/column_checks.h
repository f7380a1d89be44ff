// Columns hold only values of their declared type: CREATE TABLE gets a CHECK
// constraint per rule, so every statement that writes a row is held to it
// (INSERT ... SELECT and UPDATE with expressions too). The constraint's name
// is the message the client gets when a value breaks it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql_tokens.h"

namespace msqlsrv {

// The table constraints (", CONSTRAINT ... CHECK (...)", one per rule) for
// the columns of `CREATE TABLE name ( ... )`; empty for any other statement
// and for columns of a type without rules.
std::string tableChecks(const std::vector<Token> &tokens);

// The message for a failed check of ours, from SQLite's error text; nothing
// for any other error.
std::optional<std::string_view> checkFailure(std::string_view sqliteMessage);

}  // namespace msqlsrv
