/*
 * Turns the command line into Options and builds the usage text. parseOptions walks argv once,
 * splitting each --name=value or taking the next argument as the value, and checks numbers through
 * parseNumber and time limits through parseDuration. A later value of a single-valued option
 * replaces an earlier one, while --admin and --create-db collect every value. effectivePort then
 * settles the port, falling back to the protocol level's default.
 */
#include "options.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

namespace msqlsrv {

namespace {

namespace wire = msql::wire;

// 65535, the top of the 16-bit TCP port range.
constexpr long kHighestPort = std::numeric_limits<std::uint16_t>::max();

// Accepts only plain decimal digits, with no sign or spaces, and leaves value untouched on
// failure; the nine-digit cap keeps n below 1000000000, so the loop cannot overflow long.
bool parseNumber(std::string_view text, long low, long high, long &value) {
  if (text.empty() || text.size() > 9) return false;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  value = n;
  return true;
}

// --max-connections: enough for any test machine, few enough that a thread
// each stays cheap.
constexpr long kMostConnections = 100000;
// 1048576 megabytes, about a terabyte.
constexpr long kMostCacheMegabytes = 1024 * 1024;
constexpr long kMostTempSpaceMegabytes = 1024 * 1024;

// Truncates to whole seconds for the usage text: 1500 ms prints as 1.
std::string seconds(std::chrono::milliseconds limit) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

}  // namespace

// Reads a count with an optional unit suffix; with none the count is seconds. For "2m", "ms" and
// "s" do not match, "m" does, the text becomes "2" and the result is 120000 ms; "90" gives 90000
// ms.
std::optional<std::chrono::milliseconds> parseDuration(std::string_view text) {
  struct Unit {
    std::string_view suffix;
    long long milliseconds;
  };
  // "ms" before "m" and "s", which it ends with.
  static constexpr Unit kUnits[] = {{"ms", 1}, {"s", 1000}, {"m", 60 * 1000}, {"h", 3600 * 1000}};
  long long scale = 1000;
  for (const Unit &unit : kUnits) {
    // Requiring text longer than the suffix leaves a bare "s" or "m" unstripped, so parseNumber
    // then refuses it.
    if (text.size() > unit.suffix.size() &&
        text.substr(text.size() - unit.suffix.size()) == unit.suffix) {
      text.remove_suffix(unit.suffix.size());
      scale = unit.milliseconds;
      break;
    }
  }
  long n = 0;
  // At most 999999999 units: a week in ms and more than a lifetime in hours,
  // and no overflow however it is scaled.
  if (!parseNumber(text, 0, 999999999, n)) return std::nullopt;
  // n is at most 999999999 and scale at most 3600000, and the product is taken in long long.
  return std::chrono::milliseconds(n * scale);
}

// The defaults and ranges it quotes come from named constants, so the text follows those constants
// when they change.
std::string usage() {
  return "usage: msqlsrv --data-dir DIR [--port N] [--bind ADDR] [--protocol 2|1]\n"
         "               [--admin USER]... [--admin-anywhere] [--create-db NAME]...\n"
         "               [--max-connections N] [--login-timeout T] [--idle-timeout T]\n"
         "               [--send-timeout T] [--statement-timeout T] [--cache-memory MB]\n"
         "               [--temp-space MB]\n"
         "Serves mSQL clients from SQLite files, one file NAME.db per database.\n"
         "\n"
         "  --data-dir DIR   directory holding the databases (required); made with\n"
         "                   mode 0700 when missing (its parent must exist); an\n"
         "                   existing directory keeps its mode. Database files are\n"
         "                   made with mode 0600. One server per directory.\n"
         "  --port N         TCP port; default " +
         std::to_string(wire::kDefaultPortLevel2) + " (protocol 2) or " +
         std::to_string(wire::kDefaultPortLevel1) +
         " (protocol 1);\n"
         "                   0 picks a free port\n"
         "  --bind ADDR      IPv4 address or host name to listen on (default 127.0.0.1)\n"
         "  --protocol 2|1   mSQL 2.x protocol (level 22, default) or 1.x (level 6)\n"
         "  --admin USER     login allowed to create and drop databases, reload and\n"
         "                   shut down; repeatable (default: nobody). The protocol\n"
         "                   carries no password: anyone may log in under any name\n"
         "  --admin-anywhere accept administration, and an administrator on the kept\n"
         "                   slot, from any peer, not only loopback\n"
         "  --create-db NAME create database NAME unless it exists, before listening;\n"
         "                   repeatable\n"
         "  --max-connections N\n"
         "                   clients served at once (default " +
         std::to_string(kDefaultMaxConnections) +
         "); one more slot is kept\n"
         "                   for an --admin login from loopback: anyone else\n"
         "                   there is refused after the login\n"
         "  --login-timeout T, --idle-timeout T, --send-timeout T, --statement-timeout T\n"
         "                   time limits: to log in (default " +
         seconds(kDefaultLoginTimeout) + " s), between requests (default " +
         seconds(kDefaultIdleTimeout) +
         " s),\n"
         "                   for the client to take a reply or finish a request it\n"
         "                   began (default " +
         seconds(kDefaultSendTimeout) +
         " s), for one statement (default none);\n"
         "                   T is a number with ms, s, m or h (seconds without); 0 is none\n"
         "  --cache-memory MB\n"
         "                   SQLite memory of all connections together (default " +
         std::to_string(kDefaultCacheMemory / kMegabyte) +
         ")\n"
         "  --temp-space MB  disk for the temporary files of all statements together\n"
         "                   (sorts and results too big for memory, in the data\n"
         "                   directory; default " +
         std::to_string(kDefaultTempSpace / kMegabyte) + "); one statement may use 1/" +
         std::to_string(kStatementTempSpaceShare) +
         " of it\n"
         "  --help, --version this text; the server's version\n"
         "\n"
         "Once it listens it prints \"msqlsrv: listening on ADDR:PORT (protocol level N)\"\n"
         "on standard output; every database named by --create-db exists by then.\n"
         "SIGTERM or SIGINT, or an administrator's shutdown request (msqladm shutdown),\n"
         "stops it. Create and drop databases with msqladm (msqladm --help).\n"
         "\n"
         "Exit status: 0 stopped; 1 the data directory, a database of --create-db or\n"
         "the port could not be had; 2 a command line it does not take.\n";
}

kelpo::StatusOr<Options> parseOptions(int argc, const char *const argv[]) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Checked before the split at =, so "--help=x" falls through and is refused as an unknown
    // option.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // "--name value" and "--name=value" both work.
    std::string_view name = arg;
    std::optional<std::string_view> value;
    std::size_t eq = arg.find('=');
    // Only an option starting with -- is split, at its first =, so "--bind=a=b" gives the value
    // "a=b".
    if (arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // A flag: the argument after it is never taken as its value.
    if (name == "--admin-anywhere") {
      options.adminAnywhere = true;
      continue;
    }
    static const std::string_view kDurations[] = {"--login-timeout", "--idle-timeout",
                                                  "--send-timeout", "--statement-timeout"};
    bool isDuration =
        std::find(std::begin(kDurations), std::end(kDurations), name) != std::end(kDurations);
    bool known = name == "--data-dir" || name == "--port" || name == "--bind" ||
                 name == "--protocol" || name == "--admin" || name == "--create-db" ||
                 name == "--max-connections" || name == "--cache-memory" ||
                 name == "--temp-space" || isDuration;
    // Refused before any value is taken, so an unknown option never swallows the argument after
    // it.
    if (!known) {
      return kelpo::Status::failure("unknown option " + std::string(arg));
    }
    if (!value) {
      if (i + 1 >= argc) {
        return kelpo::Status::failure("option " + std::string(name) + " needs a value");
      }
      // The next argument is taken as it stands, even when it begins with --.
      value = argv[++i];
    }
    long n = 0;
    if (isDuration) {
      std::optional<std::chrono::milliseconds> limit = parseDuration(*value);
      if (!limit) {
        return kelpo::Status::failure("bad time limit " + std::string(*value) + " for " +
                                      std::string(name));
      }
      // Exactly one of these four matches, since name was found in kDurations.
      if (name == "--login-timeout") options.loginTimeout = *limit;
      if (name == "--idle-timeout") options.idleTimeout = *limit;
      if (name == "--send-timeout") options.sendTimeout = *limit;
      if (name == "--statement-timeout") options.statementTimeout = *limit;
    } else if (name == "--max-connections") {
      // Range 1 to 100000; 0 is refused like any out-of-range count.
      if (!parseNumber(*value, 1, kMostConnections, n)) {
        return kelpo::Status::failure("bad --max-connections " + std::string(*value) + " (1 to " +
                                      std::to_string(kMostConnections) + ")");
      }
      options.maxConnections = static_cast<int>(n);
    } else if (name == "--cache-memory") {
      if (!parseNumber(*value, 1, kMostCacheMegabytes, n)) {
        return kelpo::Status::failure("bad --cache-memory " + std::string(*value) +
                                      " (megabytes, 1 to " + std::to_string(kMostCacheMegabytes) +
                                      ")");
      }
      // The megabyte count is stored in bytes.
      options.cacheMemory = n * kMegabyte;
    } else if (name == "--temp-space") {
      if (!parseNumber(*value, 1, kMostTempSpaceMegabytes, n)) {
        return kelpo::Status::failure("bad --temp-space " + std::string(*value) +
                                      " (megabytes, 1 to " +
                                      std::to_string(kMostTempSpaceMegabytes) + ")");
      }
      options.tempSpace = n * kMegabyte;
    } else if (name == "--data-dir") {
      // Not checked here; main makes or checks the directory.
      options.dataDir = std::string(*value);
    } else if (name == "--port") {
      // The lowest port accepted is kAnyFreePort, so any port set here passes effectivePort's test
      // unchanged.
      if (!parseNumber(*value, kAnyFreePort, kHighestPort, n)) {
        return kelpo::Status::failure("bad port " + std::string(*value));
      }
      options.port = static_cast<int>(n);
    } else if (name == "--bind") {
      options.bindAddress = std::string(*value);
    } else if (name == "--protocol") {
      // Only the exact strings "2" and "1" are taken; "02" is refused.
      if (*value == "2") {
        options.level = wire::kLevel2;
      } else if (*value == "1") {
        options.level = wire::kLevel1;
      } else {
        return kelpo::Status::failure("bad protocol " + std::string(*value) + " (2 or 1)");
      }
    } else if (name == "--create-db") {
      // The name is checked where the database is made, by the same rule
      // a client's create request meets.
      options.createDatabases.emplace_back(*value);
    } else {
      // Reached only for --admin, the one known name left; an empty user from "--admin=" or an
      // empty next argument is refused.
      if (value->empty()) {
        return kelpo::Status::failure("empty --admin user");
      }
      options.admins.emplace_back(*value);
    }
  }
  // Checked after the loop so the options may come in any order, and skipped for --help so asking
  // for help needs no directory.
  if (!options.help && options.dataDir.empty()) {
    return kelpo::Status::failure("--data-dir is required");
  }
  return options;
}

int effectivePort(const Options &options) {
  // A port below kAnyFreePort cannot come from --port, which refuses lower values, so it can only
  // be the value Options starts with, and the default port for the chosen level is used.
  if (options.port >= kAnyFreePort) return options.port;
  return wire::defaultPort(options.level);
}

}  // namespace msqlsrv
