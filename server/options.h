// The msqlsrv command line.
#pragma once

#include <string>
#include <vector>

#include "msql_wire.h"
#include "status.h"

namespace msqlsrv {

// Options::port values that are not a port number.
constexpr int kPortOfLevel = -1;  // the default port of the protocol level
constexpr int kAnyFreePort = 0;   // whatever free port the system gives

struct Options {
  std::string dataDir;
  int port = kPortOfLevel;
  std::string bindAddress = "127.0.0.1";
  int level = msql::wire::kLevel2;           // protocol level: 22 (protocol 2) or 6 (protocol 1)
  std::vector<std::string> admins;           // empty: root and the user running the server
  std::vector<std::string> createDatabases;  // made, unless they exist, before listening
  bool help = false;
};

// The text --help prints, and a refused command line after its message.
std::string usage();

// Parses argv[1..argc).
kelpo::StatusOr<Options> parseOptions(int argc, const char *const argv[]);

// The port to listen on: the one given, or the protocol level's default
// (1114 at level 22, 4333 at level 6).
int effectivePort(const Options &options);

}  // namespace msqlsrv
