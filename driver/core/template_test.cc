/*
 * Checks templateSize and writeTemplate together through makeTemplate. It then checks marker
 * counting and finding on hand-written templates, and expandTemplate with writers that record
 * their calls.
 */
#include "template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kelpo::driver::countMarkers;
using kelpo::driver::expandTemplate;
using kelpo::driver::findMarkerGroup;
using kelpo::driver::QueryWriter;
using kelpo::driver::templateSize;
using kelpo::driver::writeTemplate;

std::string makeTemplate(const std::string &sql) {
  // Filling the buffer with "#" makes a missed terminator or a size off by one show up. strlen + 1
  // equals the size only when templateSize counted exactly what writeTemplate wrote.
  std::vector<char> out(templateSize(sql), '#');
  writeTemplate(sql, out.data());
  EXPECT_EQ(out.back(), '\0');
  EXPECT_EQ(std::strlen(out.data()) + 1, out.size()) << "size and text disagree for " << sql;
  return out.data();
}

TEST(Template, MarkersPercentSignsAndQuotes) {
  struct Case {
    const char *sql;
    const char *tmpl;
    int markers;
  } cases[] = {
      {"", "", 0},
      {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = '%?' AND c = '%?'", 2},
      {"WHERE a LIKE 'x%' AND b = ?", "WHERE a LIKE 'x%%' AND b = '%?'", 1},
      {"a%?", "a%%'%?'", 1},
      {"'?' \"?\" ?", "'?' \"?\" '%?'", 1},
      {"\"it's\" = ?", "\"it's\" = '%?'", 1},
      {"'it''s' = ?", "'it''s' = '%?'", 1},
      {"'unclosed ?", "'unclosed ?", 0},
      // A backslash escapes a quote inside a string, as the server reads it.
      {"'it\\'s ?' = ?", "'it\\'s ?' = '%?'", 1},
      {"'a\\\\' = ?", "'a\\\\' = '%?'", 1},
      {"a \\' ?", "a \\' ?", 0},  // outside quotes a backslash is plain
      {"??", "'%?''%?'", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sql);
    std::string tmpl = makeTemplate(c.sql);
    EXPECT_EQ(tmpl, c.tmpl);
    EXPECT_EQ(countMarkers(tmpl.c_str()), c.markers);
  }
}

TEST(Template, FindsMarkerGroupsPastEscapedPercentSigns) {
  // Groups open at 3 (quote), 22 (quote) and 31 (blank). The "%%" pairs at 1 and at 14 are escaped
  // signs and are skipped.
  const char *tmpl = "a%%'%?' LIKE '%%' b = '%s' c =  %d ";
  EXPECT_EQ(findMarkerGroup(tmpl, 1), 3);
  EXPECT_EQ(findMarkerGroup(tmpl, 2), 22);
  EXPECT_EQ(findMarkerGroup(tmpl, 3), 31);
  EXPECT_EQ(findMarkerGroup(tmpl, 4), -1);
  // Groups count from 1, so 0 never matches.
  EXPECT_EQ(findMarkerGroup(tmpl, 0), -1);
  EXPECT_EQ(countMarkers(tmpl), 3);
}

TEST(Template, ExpansionHandsEachGroupToTheWriter) {
  char buffer[128];
  QueryWriter out(buffer, sizeof buffer);
  std::string seen;
  auto writer = [&](int n, char conversion, char open, QueryWriter &w) {
    seen += std::to_string(n) + conversion + open;
    w.put("<" + std::to_string(n) + ">");
    return true;
  };
  // The group " %d " takes one blank from each side of the two written there, so "z =  %d  %%"
  // comes out as "z = <2> %".
  ASSERT_TRUE(expandTemplate("x LIKE 'a%%' AND y = '%s' AND z =  %d  %%", writer, out));
  EXPECT_EQ(out.text(), "x LIKE 'a%' AND y = <1> AND z = <2> %");
  EXPECT_EQ(seen, "1s'2d ");
  EXPECT_FALSE(out.overflow());

  QueryWriter stopped(buffer, sizeof buffer);
  // A writer that answers false stops the expansion at the first group.
  EXPECT_FALSE(expandTemplate(
      "'%?'", [](int, char, char, QueryWriter &) { return false; }, stopped));
}

TEST(Template, ExpansionNeverWritesPastTheBuffer) {
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // The writer gets 10 of the 16 bytes. The "#" bytes past them show nothing is written beyond,
  // and 9 text bytes plus the NUL fill the 10.
  QueryWriter out(buffer, 10);
  auto writer = [](int, char, char, QueryWriter &w) {
    w.put("0123456789");
    return true;
  };
  expandTemplate("ab '%s' cd", writer, out);
  EXPECT_TRUE(out.overflow());
  EXPECT_EQ(out.length(), 9u);
  EXPECT_EQ(buffer[9], '\0');
  for (int i = 10; i < 16; ++i) EXPECT_EQ(buffer[i], '#');
}

}  // namespace
