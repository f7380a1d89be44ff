// The msqlsrv command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msql_wire.h"
#include "status.h"

namespace msqlsrv {

// Options::port values that are not a port number.
constexpr int kPortOfLevel = -1;  // the default port of the protocol level
constexpr int kAnyFreePort = 0;   // whatever free port the system gives

constexpr int kDefaultMaxConnections = 256;
constexpr std::chrono::milliseconds kDefaultLoginTimeout = std::chrono::seconds(10);
constexpr std::chrono::milliseconds kDefaultIdleTimeout = std::chrono::hours(8);
constexpr std::chrono::milliseconds kDefaultSendTimeout = std::chrono::seconds(60);
constexpr std::int64_t kMegabyte = 1024 * 1024;
constexpr std::int64_t kDefaultCacheMemory = 256 * kMegabyte;
constexpr std::int64_t kDefaultTempSpace = 1024 * kMegabyte;
// One statement may use this fraction of the temporary space, so that one
// client's sort never takes it all.
constexpr int kStatementTempSpaceShare = 4;

struct Options {
  std::string dataDir;
  int port = kPortOfLevel;
  std::string bindAddress = "127.0.0.1";
  int level = msql::wire::kLevel2;           // protocol level: 22 (protocol 2) or 6 (protocol 1)
  std::vector<std::string> admins;           // logins allowed to administer; empty: nobody
  std::vector<std::string> createDatabases;  // made, unless they exist, before listening
  bool adminAnywhere = false;                // administration also from peers other than loopback
  int maxConnections = kDefaultMaxConnections;
  // Time limits; zero is no limit.
  std::chrono::milliseconds loginTimeout = kDefaultLoginTimeout;
  std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout;
  std::chrono::milliseconds sendTimeout = kDefaultSendTimeout;
  std::chrono::milliseconds statementTimeout{0};
  // All SQLite memory of the server, page caches above all, in bytes.
  std::int64_t cacheMemory = kDefaultCacheMemory;
  // Disk for the temporary files of all statements together, in bytes.
  std::int64_t tempSpace = kDefaultTempSpace;
  bool help = false;
  // For tests only, set from the environment (MSQLSRV_FAIL_REQUEST_FOR_TEST),
  // never from the command line: the request, counted over all clients from
  // 1, whose handling throws std::bad_alloc; zero never.
  long long failRequestForTest = 0;
};

// The text --help prints, and a refused command line after its message.
std::string usage();

// Parses argv[1..argc).
kelpo::StatusOr<Options> parseOptions(int argc, const char *const argv[]);

// A time limit as the options take it: a whole number with the unit "ms",
// "s", "m" or "h" (seconds when none is given); "0" is no limit.
std::optional<std::chrono::milliseconds> parseDuration(std::string_view text);

// The port to listen on: the one given, or the protocol level's default
// (1114 at level 22, 4333 at level 6).
int effectivePort(const Options &options);

// The temporary space one statement may use.
inline std::int64_t statementTempSpace(const Options &options) {
  return options.tempSpace / kStatementTempSpaceShare;
}

}  // namespace msqlsrv
