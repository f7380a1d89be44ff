/*
 * Table-driven tests of the reply parsers: each case feeds a literal reply through one function
 * and compares the result, printing the input on failure. They pin the atoi-like reading with
 * saturation, cutting at NUL, the error message's length cut and single newline removal, the
 * greeting's split into level and version, and the status line's column count.
 */
#include "reply.h"

#include <string>

#include <gtest/gtest.h>

namespace msql {
namespace {

TEST(MsqlLeadingNumber, ReadsLikeAtoi) {
  // The std::string(text, n) cases carry an embedded NUL that a plain literal would end at; the
  // digit after it must never be read, so "5\0" "9" gives 5, not 59.
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"-1:error\n", -1},
      {"-100:\n", -100},
      {"  \t42xyz", 42},
      {"+7", 7},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"1:2\n", 1},
      {"99999999999999999999", INT32_MAX},
      {"-99999999999999999999", INT32_MIN},
      {std::string("5\0"
                   "9",
                   3),
       5},
      {std::string("\0"
                   "9",
                   2),
       0},
  };
  // The twenty-digit cases saturate inside scanNumber and are then clamped by leadingNumber to the
  // int limits.
  for (const Case &c : cases) EXPECT_EQ(leadingNumber(c.text), c.expected) << c.text;
}

TEST(MsqlErrorText, TakesTextAfterFirstColonCutAndWithoutOneNewline) {
  struct Case {
    std::string reply;
    std::string expected;
  } cases[] = {
      {"-1:No such database\n", "No such database"},
      {"-1:a:b\n\n", "a:b\n"},
      {"-1:\n", ""},
      {"-1\n", "Unknown MSQL error"},
      {"-1", "Unknown MSQL error"},
      {"-1:" + std::string(300, 'm') + "\n", std::string(159, 'm')},
      {"-1:" + std::string(158, 'm') + "\n", std::string(158, 'm')},
  };
  // The two long cases differ by one character on purpose: one loses its newline to the cut, the
  // other has it removed.
  for (const Case &c : cases) EXPECT_EQ(errorTextOf(c.reply), c.expected) << c.reply;
}

TEST(MsqlGreeting, SplitsLevelAndVersion) {
  struct Case {
    std::string payload;
    Greeting::Kind kind;
    int level;
    bool hasVersion;
    std::string version;
  } cases[] = {
      {"0:22:2.0.1\n", Greeting::Kind::Ok, 22, true, "2.0.1\n"},
      {"0:23:2.0.1\n", Greeting::Kind::Ok, 23, true, "2.0.1\n"},
      {"0:22\n", Greeting::Kind::Ok, 22, false, ""},
      {"0:22:v:with:colons", Greeting::Kind::Ok, 22, true, "v:with:colons"},
      {"hello\n", Greeting::Kind::NoColon, 0, false, ""},
      {"-1:go away\n", Greeting::Kind::ErrorReply, 0, false, ""},
  };
  for (const Case &c : cases) {
    Greeting g = parseGreeting(c.payload);
    EXPECT_EQ(g.kind, c.kind) << c.payload;
    // Level, version flag and version are only filled for Ok greetings, so other kinds check the
    // kind alone.
    if (c.kind != Greeting::Kind::Ok) continue;
    EXPECT_EQ(g.protocolLevel, c.level) << c.payload;
    EXPECT_EQ(g.hasVersion, c.hasVersion) << c.payload;
    EXPECT_EQ(std::string(g.version), c.version) << c.payload;
  }
  // Exactly one trailing newline goes, and 100 characters are cut to kVersionTextLimit, 79.
  EXPECT_EQ(versionTextOf("2.0.1\n"), "2.0.1");
  EXPECT_EQ(versionTextOf("2.0.1\n\n"), "2.0.1\n");
  EXPECT_EQ(versionTextOf(std::string(100, 'v') + "\n"), std::string(79, 'v'));
}

TEST(MsqlStatusLine, ReadsLeadingNumberAndColumnCount) {
  struct Case {
    const char *payload;
    int leading;
    int columns;
  } cases[] = {
      {"1\n", 1, 0}, {"1:\n", 1, 0}, {"5:2\n", 5, 2}, {"0:-3\n", 0, -3}, {"7:x\n", 7, 0},
  };
  for (const Case &c : cases) {
    StatusLine s = parseStatusLine(c.payload);
    // "0:-3" shows the column count is taken with its sign, unchecked.
    EXPECT_EQ(s.leading, c.leading) << c.payload;
    EXPECT_EQ(s.columns, c.columns) << c.payload;
  }
}

}  // namespace
}  // namespace msql
