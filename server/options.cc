#include "options.h"

#include <cstdlib>
#include <string_view>

namespace msqlsrv {

const char kUsage[] =
    "usage: msqlsrv --data-dir DIR [--port N] [--bind ADDR] [--protocol 2|1]\n"
    "               [--admin USER]...\n"
    "  --data-dir DIR   directory holding one SQLite file per database (required)\n"
    "  --port N         TCP port; default 1114 (protocol 2) or 4333 (protocol 1);\n"
    "                   0 picks a free port\n"
    "  --bind ADDR      IPv4 address or host name to listen on (default 127.0.0.1)\n"
    "  --protocol 2|1   mSQL 2.x protocol (level 22, default) or 1.x (level 6)\n"
    "  --admin USER     user allowed to create and drop databases, reload and\n"
    "                   shut down; repeatable (default: root and the user\n"
    "                   running the server)\n"
    "  --help           this text\n";

namespace {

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

std::optional<Options> parseOptions(int argc, const char *const argv[], std::string &error) {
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
                 name == "--protocol" || name == "--admin";
    if (!known) {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= argc) {
        error = "option " + std::string(name) + " needs a value";
        return std::nullopt;
      }
      value = argv[++i];
    }
    long n = 0;
    if (name == "--data-dir") {
      options.dataDir = std::string(*value);
    } else if (name == "--port") {
      if (!parseNumber(*value, 0, 65535, n)) {
        error = "bad port " + std::string(*value);
        return std::nullopt;
      }
      options.port = static_cast<int>(n);
    } else if (name == "--bind") {
      options.bindAddress = std::string(*value);
    } else if (name == "--protocol") {
      if (*value == "2") {
        options.level = 22;
      } else if (*value == "1") {
        options.level = 6;
      } else {
        error = "bad protocol " + std::string(*value) + " (2 or 1)";
        return std::nullopt;
      }
    } else {
      if (value->empty()) {
        error = "empty --admin user";
        return std::nullopt;
      }
      options.admins.emplace_back(*value);
    }
  }
  if (!options.help && options.dataDir.empty()) {
    error = "--data-dir is required";
    return std::nullopt;
  }
  return options;
}

int effectivePort(const Options &options) {
  if (options.port >= 0) return options.port;
  return options.level == 6 ? 4333 : 1114;
}

}  // namespace msqlsrv
