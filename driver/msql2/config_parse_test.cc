#include "config_parse.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace msql {
namespace {

TEST(MsqlConfigLine, SetsDirectivesInsideTheSection) {
  // Every case is applied inside the section. A null text means the number of an integer directive
  // is checked. 1114 is the table's default port, which stays when the value is negative, not a
  // number or too large.
  struct Case {
    const char *line;
    const char *directive;
    int number;        // for integer directives
    const char *text;  // for text directives
  } cases[] = {
      {"TCP_Port=2000\n", "tcp_port", 2000, nullptr},
      {"  tcp_port = 2001\n", "tcp_port", 2001, nullptr},
      {"\ttcp_port\t2002 trailing\n", "tcp_port", 2002, nullptr},
      {"tcp_port = 12ab\n", "tcp_port", 1114, nullptr},
      {"tcp_port =\n", "tcp_port", 0, nullptr},
      {"tcp_port = -5\n", "tcp_port", 1114, nullptr},
      {"tcp_port = 99999999999\n", "tcp_port", 1114, nullptr},
      {"tcp_port", "tcp_port", 0, nullptr},
      {"Inst_Dir = /opt/msql\n", "inst_dir", 0, "/opt/msql"},
      {"msql_user=bob extra\n", "msql_user", 0, "bob"},
      {"admin_user ==  root2\n", "admin_user", 0, "root2"},
      {"pid_file =\n", "pid_file", 0, ""},
  };
  for (const Case &c : cases) {
    ConfigTable table;
    bool inSection = true;
    EXPECT_EQ(applyConfigLine(&table, &inSection, c.line, 1), nullptr) << c.line;
    const ConfigEntry *entry = table.find(c.directive);
    ASSERT_NE(entry, nullptr);
    if (c.text == nullptr)
      EXPECT_EQ(entry->number, c.number) << c.line;
    else
      EXPECT_EQ(entry->text, c.text) << c.line;
  }
}

TEST(MsqlConfigLine, SectionsCommentsAndErrors) {
  // Each case gives the section state before and after, and the exact error. An error never sets
  // inSection, and blank, comment and empty lines pass even outside the section.
  struct Case {
    const char *line;
    bool inSectionBefore;
    const char *error;  // null: accepted
    bool inSectionAfter;
  } cases[] = {
      {"[general]\n", false, nullptr, true},
      {"[ General ]\n", false, nullptr, true},
      {"  [GENERAL\t]\n", false, nullptr, true},
      {"[general\n", false, "Bad section name", false},
      {"[server]\n", false, "Bad section name", false},
      {"[]\n", false, "Bad section name", false},
      {"# comment\n", false, nullptr, false},
      {"\n", false, nullptr, false},
      {"\r\n", false, nullptr, false},
      {"   \n", false, nullptr, false},
      {"", false, nullptr, false},
      {"tcp_port=1\n", false, "Directive prior to section header", false},
      {"tcp_port\n", true, "Unknown directive", true},
      {"colour = red\n", true, "Unknown directive", true},
  };
  for (const Case &c : cases) {
    ConfigTable table;
    bool inSection = c.inSectionBefore;
    const char *error = applyConfigLine(&table, &inSection, c.line, 1);
    EXPECT_STREQ(error, c.error) << c.line;
    EXPECT_EQ(inSection, c.inSectionAfter) << c.line;
  }
}

// The port's line is kept for the message of a failed connect; a value that
// is ignored leaves the line that set the port before.
TEST(MsqlConfigLine, RemembersTheLineThatSetTheValue) {
  ConfigTable table;
  bool inSection = true;
  EXPECT_EQ(table.find("tcp_port")->line, 0);
  applyConfigLine(&table, &inSection, "tcp_port = 2000\n", 3);
  applyConfigLine(&table, &inSection, "tcp_port = abc\n", 5);
  EXPECT_EQ(table.find("tcp_port")->number, 2000);
  EXPECT_EQ(table.find("tcp_port")->line, 3);
}

// The pieces a line-by-line read into 160 bytes has always given.
TEST(MsqlConfigLine, TakesLinesAsTheFileWasAlwaysRead) {
  std::string longLine(200, 'x');
  // The 200-character line becomes a 159-byte piece and a 41-byte piece with the line feed. The
  // NUL cuts "c\0d\n" to "c", and the final "e" has no line feed. The CR LF is left in place for
  // the caller to replace.
  std::string text = "a\r\nb\n" + longLine + "\n" + std::string("c\0d\ne", 5);
  std::string_view rest = text;
  std::vector<std::string> lines;
  while (!rest.empty()) lines.emplace_back(takeConfigLine(&rest));
  EXPECT_EQ(lines, (std::vector<std::string>{"a\r\n", "b\n", std::string(159, 'x'),
                                             std::string(41, 'x') + "\n", "c", "e"}));
  // Bytes of nothing but NULs give empty lines and come to an end.
  std::string zeros(1000, '\0');
  rest = zeros;
  int count = 0;
  while (!rest.empty()) {
    EXPECT_EQ(takeConfigLine(&rest), "");
    ++count;
  }
  // 1000 NULs taken 159 at a time make six full pieces (954 bytes) and one of 46, so seven calls,
  // each giving an empty line.
  EXPECT_EQ(count, 7);
}

TEST(MsqlConfigTable, ExpandsInstDirOnceAndLeavesOtherPercentSigns) {
  ConfigTable table;
  EXPECT_EQ(table.expandedText("pid_file"), "/public/msql2/bin/msql2.pid");
  EXPECT_EQ(table.expandedText("unix_port"), "/public/msql2/bin/msql2.sock");
  EXPECT_EQ(table.find("tcp_port")->number, 1114);
  EXPECT_EQ(table.expandedText("tcp_port"), std::nullopt);
  EXPECT_EQ(table.expandedText("nonsense"), std::nullopt);

  bool inSection = true;
  applyConfigLine(&table, &inSection, "inst_dir = /x/%I\n", 1);
  applyConfigLine(&table, &inSection, "pid_file = %I%%q%I%\n", 2);
  EXPECT_EQ(table.expandedText("inst_dir"), "/x/%I");
  EXPECT_EQ(table.expandedText("pid_file"), "/x/%I%%q/x/%I%");

  applyConfigLine(&table, &inSection, ("inst_dir = " + std::string(150, 'd') + "\n").c_str(), 3);
  applyConfigLine(&table, &inSection, "msql_user = %I%I\n", 4);
  // Two insertions of the 150-character inst_dir make 300 characters, cut to the 199-character
  // limit.
  EXPECT_EQ(table.expandedText("msql_user"), std::string(199, 'd'));
}

TEST(MsqlConfigPath, LiesBesideTheProgram) {
  EXPECT_EQ(configFileBeside("/usr/bin/isql"), "/usr/bin/msql.conf");
  // A backslash is an ordinary character; only the last '/' splits directory from file name.
  EXPECT_EQ(configFileBeside("/a\\b/prog"), "/a\\b/msql.conf");
  EXPECT_EQ(configFileBeside("prog"), "msql.conf");
}

}  // namespace
}  // namespace msql
