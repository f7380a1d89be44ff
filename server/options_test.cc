#include "options.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

kelpo::StatusOr<Options> parse(std::vector<const char *> args) {
  args.insert(args.begin(), "msqlsrv");
  return parseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, DefaultsAndValues) {
  kelpo::StatusOr<Options> o = parse({"--data-dir", "/d"});
  ASSERT_TRUE(o.ok()) << o.message();
  EXPECT_EQ(o->level, 22);
  EXPECT_EQ(effectivePort(*o), 1114);
  EXPECT_EQ(o->bindAddress, "127.0.0.1");
  EXPECT_TRUE(o->admins.empty());

  o = parse({"--data-dir=/d", "--protocol", "1", "--port", "0", "--bind", "0.0.0.0", "--admin",
             "bob", "--admin=eve"});
  ASSERT_TRUE(o.ok()) << o.message();
  EXPECT_EQ(o->level, 6);
  EXPECT_EQ(effectivePort(*o), 0);
  EXPECT_EQ(o->bindAddress, "0.0.0.0");
  EXPECT_EQ(o->admins, (std::vector<std::string>{"bob", "eve"}));

  o = parse({"--data-dir", "/d", "--protocol", "1"});
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(effectivePort(*o), 4333);

  o = parse({"--data-dir", "/d", "--create-db", "a", "--create-db=b"});
  ASSERT_TRUE(o.ok()) << o.message();
  EXPECT_EQ(o->createDatabases, (std::vector<std::string>{"a", "b"}));

  o = parse({"--help"});
  ASSERT_TRUE(o.ok());
  EXPECT_TRUE(o->help);
}

TEST(Options, Refused) {
  const std::vector<std::vector<const char *>> cases = {
      {},
      {"--port", "1"},
      {"--data-dir"},
      {"--data-dir", "/d", "--port", "65536"},
      {"--data-dir", "/d", "--port", "-1"},
      {"--data-dir", "/d", "--protocol", "3"},
      {"--data-dir", "/d", "--frobnicate"},
      {"--data-dir", "/d", "--admin", ""},
      {"--data-dir", "/d", "--create-db"},
  };
  for (const auto &args : cases) {
    kelpo::StatusOr<Options> o = parse(args);
    EXPECT_FALSE(o.ok());
    EXPECT_FALSE(o.message().empty());
  }
}

}  // namespace
}  // namespace msqlsrv
