#include "options.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace msqlsrv {

namespace {

namespace wire = msql::wire;

constexpr long kHighestPort = std::numeric_limits<std::uint16_t>::max();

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

}  // namespace

std::string usage() {
  return "usage: msqlsrv --data-dir DIR [--port N] [--bind ADDR] [--protocol 2|1]\n"
         "               [--admin USER]... [--create-db NAME]...\n"
         "Serves mSQL clients from SQLite files, one file NAME.db per database.\n"
         "\n"
         "  --data-dir DIR    directory holding the databases (required); made with\n"
         "                    mode 0700 when missing (its parent must exist); an\n"
         "                    existing directory keeps its mode. Database files are\n"
         "                    made with mode 0600.\n"
         "  --port N          TCP port; default " +
         std::to_string(wire::kDefaultPortLevel2) + " (protocol 2) or " +
         std::to_string(wire::kDefaultPortLevel1) +
         " (protocol 1);\n"
         "                    0 picks a free port\n"
         "  --bind ADDR       IPv4 address or host name to listen on (default 127.0.0.1)\n"
         "  --protocol 2|1    mSQL 2.x protocol (level 22, default) or 1.x (level 6)\n"
         "  --admin USER      user allowed to create and drop databases, reload and\n"
         "                    shut down; repeatable (default: root and the user\n"
         "                    running the server)\n"
         "  --create-db NAME  create database NAME unless it exists, before listening;\n"
         "                    repeatable\n"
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
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // "--name value" and "--name=value" both work.
    std::string_view name = arg;
    std::optional<std::string_view> value;
    std::size_t eq = arg.find('=');
    if (arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    bool known = name == "--data-dir" || name == "--port" || name == "--bind" ||
                 name == "--protocol" || name == "--admin" || name == "--create-db";
    if (!known) {
      return kelpo::Status::failure("unknown option " + std::string(arg));
    }
    if (!value) {
      if (i + 1 >= argc) {
        return kelpo::Status::failure("option " + std::string(name) + " needs a value");
      }
      value = argv[++i];
    }
    long n = 0;
    if (name == "--data-dir") {
      options.dataDir = std::string(*value);
    } else if (name == "--port") {
      if (!parseNumber(*value, kAnyFreePort, kHighestPort, n)) {
        return kelpo::Status::failure("bad port " + std::string(*value));
      }
      options.port = static_cast<int>(n);
    } else if (name == "--bind") {
      options.bindAddress = std::string(*value);
    } else if (name == "--protocol") {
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
      if (value->empty()) {
        return kelpo::Status::failure("empty --admin user");
      }
      options.admins.emplace_back(*value);
    }
  }
  if (!options.help && options.dataDir.empty()) {
    return kelpo::Status::failure("--data-dir is required");
  }
  return options;
}

int effectivePort(const Options &options) {
  if (options.port >= kAnyFreePort) return options.port;
  return wire::defaultPort(options.level);
}

}  // namespace msqlsrv
