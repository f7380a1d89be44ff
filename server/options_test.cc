/*
 * Tests parseOptions through a helper that puts a program name before the arguments. It checks the
 * defaults and both option forms, "--name value" and "--name=value". It checks that repeated
 * --admin and --create-db options collect in order, how effectivePort follows the protocol level,
 * and that every refused command line carries a message. It also checks which duration texts
 * parseDuration accepts and which it refuses.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

// parseOptions reads argv from index 1, so "msqlsrv" fills argv[0]. The vector outlives the call,
// so args.data() stays valid while it parses.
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
  EXPECT_FALSE(o->adminAnywhere);
  EXPECT_EQ(o->maxConnections, 256);
  EXPECT_EQ(o->loginTimeout, std::chrono::seconds(10));
  EXPECT_EQ(o->idleTimeout, std::chrono::hours(8));
  EXPECT_EQ(o->sendTimeout, std::chrono::seconds(60));
  EXPECT_EQ(o->statementTimeout, std::chrono::milliseconds(0));

  // "--protocol 1" selects level 6. "--port 0" is kAnyFreePort, which effectivePort returns as
  // given instead of replacing it with the level's default.
  o = parse({"--data-dir=/d", "--protocol", "1", "--port", "0", "--bind", "0.0.0.0", "--admin",
             "bob", "--admin=eve"});
  ASSERT_TRUE(o.ok()) << o.message();
  EXPECT_EQ(o->level, 6);
  EXPECT_EQ(effectivePort(*o), 0);
  EXPECT_EQ(o->bindAddress, "0.0.0.0");
  EXPECT_EQ(o->admins, (std::vector<std::string>{"bob", "eve"}));

  // The port stays at kPortOfLevel here, so effectivePort picks the level-6 default.
  o = parse({"--data-dir", "/d", "--protocol", "1"});
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(effectivePort(*o), 4333);

  o = parse({"--data-dir", "/d", "--create-db", "a", "--create-db=b"});
  ASSERT_TRUE(o.ok()) << o.message();
  EXPECT_EQ(o->createDatabases, (std::vector<std::string>{"a", "b"}));

  // "--send-timeout 7" has no unit and so means seconds. The memory and space options are counted
  // in megabytes: "64" becomes 64 * kMegabyte.
  o = parse({"--data-dir", "/d", "--admin-anywhere", "--max-connections", "3", "--login-timeout",
             "250ms", "--idle-timeout=2h", "--send-timeout", "7", "--statement-timeout", "1m",
             "--cache-memory", "64", "--temp-space", "100"});
  ASSERT_TRUE(o.ok()) << o.message();
  EXPECT_TRUE(o->adminAnywhere);
  EXPECT_EQ(o->maxConnections, 3);
  EXPECT_EQ(o->loginTimeout, std::chrono::milliseconds(250));
  EXPECT_EQ(o->idleTimeout, std::chrono::hours(2));
  EXPECT_EQ(o->sendTimeout, std::chrono::seconds(7));
  EXPECT_EQ(o->statementTimeout, std::chrono::minutes(1));
  EXPECT_EQ(o->cacheMemory, 64 * kMegabyte);
  EXPECT_EQ(o->tempSpace, 100 * kMegabyte);
  // statementTempSpace divides by kStatementTempSpaceShare: 100 MB / 4 = 25 MB.
  EXPECT_EQ(statementTempSpace(*o), 25 * kMegabyte);

  // --help is accepted even without --data-dir.
  o = parse({"--help"});
  ASSERT_TRUE(o.ok());
  EXPECT_TRUE(o->help);
}

TEST(Options, Refused) {
  // The first two cases lack --data-dir, and the third lacks its value. "-1" is refused as a port
  // even though it equals kPortOfLevel internally, and an empty admin login is refused.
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
      {"--data-dir", "/d", "--max-connections", "0"},
      {"--data-dir", "/d", "--max-connections", "lots"},
      {"--data-dir", "/d", "--cache-memory", "0"},
      {"--data-dir", "/d", "--temp-space", "0"},
      {"--data-dir", "/d", "--temp-space", "2048576"},
      {"--data-dir", "/d", "--login-timeout", "5x"},
      {"--data-dir", "/d", "--idle-timeout", "-1"},
      {"--data-dir", "/d", "--send-timeout", "ms"},
      {"--data-dir", "/d", "--statement-timeout"},
  };
  for (const auto &args : cases) {
    kelpo::StatusOr<Options> o = parse(args);
    EXPECT_FALSE(o.ok());
    EXPECT_FALSE(o.message().empty());
  }
}

TEST(Options, Durations) {
  // A bare number is seconds, so "5" gives 5000 ms, and "2m" gives 2 * 60000.
  const std::pair<const char *, long long> good[] = {
      {"0", 0},
      {"5", 5000},
      {"5s", 5000},
      {"250ms", 250},
      {"2m", 120000},
      {"1h", 3600000},
      {"999999999ms", 999999999},
  };
  for (const auto &[text, ms] : good) {
    std::optional<std::chrono::milliseconds> d = parseDuration(text);
    ASSERT_TRUE(d) << text;
    EXPECT_EQ(d->count(), ms) << text;
  }
  // Refused texts include a unit with no digits, a fraction, a sign, an unknown unit, and an inner
  // space. The ten-digit "1000000000" is refused while the nine-digit "999999999ms" above is
  // accepted.
  for (const char *bad : {"", "s", "ms", "1.5s", "-1", "1d", "1 s", "1000000000"}) {
    EXPECT_FALSE(parseDuration(bad)) << bad;
  }
}

}  // namespace
}  // namespace msqlsrv
