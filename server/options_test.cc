#include "options.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

std::optional<Options> parse(std::vector<const char *> args, std::string &error) {
  args.insert(args.begin(), "msqlsrv");
  return parseOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(Options, DefaultsAndValues) {
  std::string error;
  std::optional<Options> o = parse({"--data-dir", "/d"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->level, 22);
  EXPECT_EQ(effectivePort(*o), 1114);
  EXPECT_EQ(o->bindAddress, "127.0.0.1");
  EXPECT_TRUE(o->admins.empty());

  o = parse({"--data-dir=/d", "--protocol", "1", "--port", "0", "--bind", "0.0.0.0", "--admin",
             "bob", "--admin=eve"},
            error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->level, 6);
  EXPECT_EQ(effectivePort(*o), 0);
  EXPECT_EQ(o->bindAddress, "0.0.0.0");
  EXPECT_EQ(o->admins, (std::vector<std::string>{"bob", "eve"}));

  o = parse({"--data-dir", "/d", "--protocol", "1"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(effectivePort(*o), 4333);

  o = parse({"--help"}, error);
  ASSERT_TRUE(o);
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
  };
  for (const auto &args : cases) {
    std::string error;
    EXPECT_FALSE(parse(args, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace msqlsrv
