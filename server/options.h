// The msqlsrv command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace msqlsrv {

struct Options {
  std::string dataDir;
  int port = -1;  // -1: the default of the protocol level; 0: any free port
  std::string bindAddress = "127.0.0.1";
  int level = 22;                   // protocol level: 22 (protocol 2) or 6 (protocol 1)
  std::vector<std::string> admins;  // empty: root and the user running the server
  bool help = false;
};

extern const char kUsage[];

// Parses argv[1..argc). On failure returns nothing and sets `error`.
std::optional<Options> parseOptions(int argc, const char *const argv[], std::string &error);

// The port to listen on: the one given, or 1114 at level 22 and 4333 at level 6.
int effectivePort(const Options &options);

}  // namespace msqlsrv
