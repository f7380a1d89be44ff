/*
 * Tokenizes sample CREATE TABLE statements and compares the constraint text that tableChecks
 * appends, character for character. It also checks that checkFailure turns SQLite's error text for
 * one of these constraints back into the client's message, and leaves every other error alone.
 */
#include "column_checks.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

// A tokenizer error both fails the test and returns an empty string, so it can never pass silently
// as a statement that gets no checks.
std::string checksOf(std::string_view sql) {
  kelpo::StatusOr<std::vector<Token>> tokens = tokenize(sql);
  EXPECT_TRUE(tokens.ok()) << sql;
  return tokens.ok() ? tableChecks(*tokens) : std::string();
}

TEST(ColumnChecks, OneCheckPerRuleOfEachTypedColumn) {
  // Each case pairs a statement with the exact text appended after its column list. Inside a
  // constraint name, the column's double quotes are doubled because the name is itself a quoted
  // identifier. INT gives the signed 32-bit range, UINT runs from 0 to 4294967295, and SMALLINT
  // gives the 16-bit range. CHAR(10) adds a byte-length check, while TEXT(5) gets only the type
  // check. A statement with no parenthesized list, a list that closes early or a list left open
  // gets nothing at all.
  struct Case {
    const char *sql;
    const char *checks;
  } cases[] = {
      {"CREATE TABLE t (r REAL)",
       ", CONSTRAINT \"Invalid value for column \"\"r\"\" (REAL)\" CHECK (typeof(\"r\") IN "
       "('real', "
       "'null'))"},
      {"create table t (n int not null)",
       ", CONSTRAINT \"Invalid value for column \"\"n\"\" (INT)\" CHECK (typeof(\"n\") IN "
       "('integer', "
       "'null')), CONSTRAINT \"Value out of range for column \"\"n\"\" (INT)\" CHECK (\"n\" "
       "BETWEEN "
       "-2147483648 AND 2147483647)"},
      {"CREATE TABLE t (u UINT)",
       ", CONSTRAINT \"Invalid value for column \"\"u\"\" (UINT)\" CHECK (typeof(\"u\") IN "
       "('integer', "
       "'null')), CONSTRAINT \"Value out of range for column \"\"u\"\" (UINT)\" CHECK (\"u\" "
       "BETWEEN 0 "
       "AND 4294967295)"},
      {"CREATE TABLE t (s smallint)",
       ", CONSTRAINT \"Invalid value for column \"\"s\"\" (SMALLINT)\" CHECK (typeof(\"s\") IN "
       "('integer', 'null')), CONSTRAINT \"Value out of range for column \"\"s\"\" (SMALLINT)\" "
       "CHECK (\"s\" BETWEEN -32768 AND 32767)"},
      {"CREATE TABLE t (c CHAR ( 10 ) PRIMARY KEY)",
       ", CONSTRAINT \"Invalid value for column \"\"c\"\" (CHAR(10))\" CHECK (typeof(\"c\") IN "
       "('text', "
       "'null')), CONSTRAINT \"Value too long for column \"\"c\"\" (CHAR(10))\" CHECK "
       "(length(CAST(\"c\" AS BLOB)) <= 10)"},
      // TEXT(n) names the usual length, not a limit.
      {"CREATE TABLE t (b TEXT(5))",
       ", CONSTRAINT \"Invalid value for column \"\"b\"\" (TEXT(5))\" CHECK (typeof(\"b\") IN "
       "('text', "
       "'null'))"},
      // Table constraints and untyped or unknown columns get nothing.
      {"CREATE TABLE t (d DATE, x, PRIMARY KEY (d, x), UNIQUE (x))", ""},
      {"CREATE TABLE t (a INT, PRIMARY KEY (a))",
       ", CONSTRAINT \"Invalid value for column \"\"a\"\" (INT)\" CHECK (typeof(\"a\") IN "
       "('integer', "
       "'null')), CONSTRAINT \"Value out of range for column \"\"a\"\" (INT)\" CHECK (\"a\" "
       "BETWEEN "
       "-2147483648 AND 2147483647)"},
      // Not a column list to read.
      {"CREATE TABLE t AS SELECT 1", ""},
      {"CREATE INDEX i ON t (a)", ""},
      {"CREATE TABLE (a INT)", ""},
      {"CREATE TABLE t (a INT))", ""},
      {"CREATE TABLE t ((a INT)", ""},
      {"INSERT INTO t VALUES (1)", ""},
  };
  // The statement goes into the failure message, so a failing case can be told apart from the
  // others.
  for (const Case &c : cases) EXPECT_EQ(checksOf(c.sql), c.checks) << c.sql;
}

// Only text starting with "CHECK constraint failed: " and then one of the three message beginnings
// gives a result, namely the text after that prefix. A user's own CHECK, another kind of
// constraint, an unprefixed message and empty text all give nothing.
TEST(ColumnChecks, OwnFailuresGetTheirMessage) {
  struct Case {
    const char *sqlite;
    const char *client;  // nullptr: SQLite's message stays
  } cases[] = {
      {"CHECK constraint failed: Invalid value for column \"r\" (REAL)",
       "Invalid value for column \"r\" (REAL)"},
      {"CHECK constraint failed: Value too long for column \"c\" (CHAR(3))",
       "Value too long for column \"c\" (CHAR(3))"},
      {"CHECK constraint failed: Value out of range for column \"n\" (INT)",
       "Value out of range for column \"n\" (INT)"},
      {"CHECK constraint failed: x > 0", nullptr},
      {"UNIQUE constraint failed: t.a", nullptr},
      {"Invalid value for column \"r\" (REAL)", nullptr},
      {"", nullptr},
  };
  for (const Case &c : cases) {
    std::optional<std::string_view> message = checkFailure(c.sqlite);
    if (c.client) {
      // value_or keeps a missing result a plain mismatch instead of a thrown bad_optional_access.
      EXPECT_EQ(message.value_or("(none)"), c.client);
    } else {
      EXPECT_FALSE(message) << c.sqlite;
    }
  }
}

}  // namespace
}  // namespace msqlsrv
