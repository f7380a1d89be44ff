/*
 * Checks parseScript on its own: every verb with its argument, line numbers that count comments
 * and blank lines, errors that name the line they stop at, and scripts that yield no actions.
 */
#include "script.h"

#include <gtest/gtest.h>

namespace kelpo::pm {
namespace {

TEST(ScriptParse, EveryVerbWithItsArguments) {
  ParsedScript parsed = parseScript(
      "# comment\n"
      "\n"
      "   \t\n"
      "type 1107 My  driver \r\n"
      "type 1103\n"
      "press 1\n"
      "click 1108 \n"
      "select 1003 a - b\n"
      "open 1003 x\n"
      "  close\n"
      "answer yes\n"
      "file /usr/lib/x y.so\n"
      "file cancel");
  ASSERT_EQ(parsed.errorLine, 0u) << parsed.error;
  ASSERT_EQ(parsed.actions.size(), 10u);
  const ScriptAction &type = parsed.actions[0];
  EXPECT_EQ(type.line, 4u);
  EXPECT_EQ(type.verb, ScriptVerb::kType);
  EXPECT_EQ(type.id, 1107u);
  EXPECT_EQ(type.text, "My  driver ");  // to the end of the line, blanks and all
  // `source` is the line as written, without its carriage return.
  EXPECT_EQ(type.source, "type 1107 My  driver ");
  EXPECT_EQ(parsed.actions[1].text, "");
  EXPECT_EQ(parsed.actions[2].verb, ScriptVerb::kPress);
  EXPECT_EQ(parsed.actions[3].id, 1108u);
  EXPECT_EQ(parsed.actions[4].text, "a - b");
  EXPECT_EQ(parsed.actions[5].verb, ScriptVerb::kOpen);
  EXPECT_EQ(parsed.actions[6].verb, ScriptVerb::kClose);
  EXPECT_EQ(parsed.actions[7].text, "yes");
  EXPECT_EQ(parsed.actions[8].text, "/usr/lib/x y.so");
  EXPECT_EQ(parsed.actions[9].text, "cancel");
  EXPECT_EQ(parsed.actions[9].line, 13u);
}

// Each bad line must stop the parse on its own line with a non-empty message. Verbs are
// case-sensitive, ids must be plain decimal digits up to 65535, "press" and "close" take nothing
// extra, and "type" followed by two blanks has no id.
TEST(ScriptParse, ErrorsNameTheLine) {
  const struct {
    const char *script;
    std::size_t line;
  } cases[] = {
      {"hello\n", 1},     {"press\n", 1},     {"press x\n", 1},   {"press 65536\n", 1},
      {"press -1\n", 1},  {"press 1 2\n", 1}, {"close now\n", 1}, {"\n\nanswer maybe\n", 3},
      {"answer\n", 1},    {"file\n", 1},      {"select\n", 1},    {"Press 1\n", 1},
      {"click 12a\n", 1}, {"type  x\n", 1},
  };
  for (const auto &c : cases) {
    ParsedScript parsed = parseScript(c.script);
    EXPECT_EQ(parsed.errorLine, c.line) << c.script;
    EXPECT_FALSE(parsed.error.empty()) << c.script;
  }
}

TEST(ScriptParse, EmptyScriptsHaveNoActions) {
  EXPECT_TRUE(parseScript("").actions.empty());
  EXPECT_TRUE(parseScript("\n#x\n\n").actions.empty());
  // 65535 is the largest id accepted, here on a last line that has no newline.
  EXPECT_EQ(parseScript("press 65535").actions.at(0).id, 65535u);
}

}  // namespace
}  // namespace kelpo::pm
