/*
 * Table-driven checks that parseRequest takes every accepted payload shape at levels 22 and 6 and
 * refuses malformed ones with a message, plus the login name rules.
 */
#include "request.h"

#include <gtest/gtest.h>

#include "msql_wire.h"

namespace msqlsrv {
namespace {

namespace wire = msql::wire;

TEST(ParseRequest, AcceptsEveryShape) {
  struct Case {
    std::string payload;
    int level;
    int code;
    std::string argument;
    std::string second;
  };
  const Case cases[] = {
      {"1:\n", 22, wire::REQ_QUIT, "", ""},
      {"2:test\n", 22, wire::REQ_USE_DB, "test", ""},
      {"3:select a:b from t\n\n", 22, wire::REQ_QUERY, "select a:b from t\n", ""},
      {"3:x", 22, wire::REQ_QUERY, "x", ""},  // no newline: taken as it is
      {"4\n", 22, wire::REQ_LIST_DBS, "", ""},
      {"11:tab:idx\n", 22, wire::REQ_LIST_INDEX, "tab", "idx"},
      {"12:\n", 22, wire::REQ_SERVER_STATS, "", ""},
      {"10:\n", 6, wire::REQ_SHUTDOWN, "", ""},
  };
  for (const Case &c : cases) {
    kelpo::StatusOr<Request> r = parseRequest(c.payload, c.level);
    // ASSERT ends the test here, since the lines below dereference r.
    ASSERT_TRUE(r.ok()) << c.payload << ": " << r.message();
    EXPECT_EQ(r->code, c.code) << c.payload;
    EXPECT_EQ(r->argument, c.argument) << c.payload;
    EXPECT_EQ(r->second, c.second) << c.payload;
  }
}

TEST(ParseRequest, RefusesMalformed) {
  struct Case {
    std::string payload;
    int level;
  };
  // These cover no digits, codes 0 and 13, more than six digits, codes 11 and 12 at level 6, junk
  // after the code, a missing index name and a leading minus.
  const Case cases[] = {
      {"", 22},      {"\n", 22},           {"x:1\n", 22},   {"0:\n", 22},
      {"13:\n", 22}, {"99999999:\n", 22},  {"11:t:i\n", 6}, {"12:\n", 6},
      {"3x\n", 22},  {"11:noindex\n", 22}, {"-1:\n", 22},
  };
  for (const Case &c : cases) {
    kelpo::StatusOr<Request> r = parseRequest(c.payload, c.level);
    EXPECT_FALSE(r.ok()) << c.payload;
    EXPECT_FALSE(r.message().empty()) << c.payload;
  }
}

TEST(ParseLoginUser, StripsExplicitMarker) {
  EXPECT_EQ(parseLoginUser("x_bob\n"), "bob");
  EXPECT_EQ(parseLoginUser("alice\n"), "alice");
  EXPECT_EQ(parseLoginUser("x_\n"), "");
  EXPECT_EQ(parseLoginUser("carol"), "carol");
}

}  // namespace
}  // namespace msqlsrv
