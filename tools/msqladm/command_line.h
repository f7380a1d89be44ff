// The msqladm command line, parsed without touching the network.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "status.h"

namespace kelpo::msqladm {

enum class Command { kCreate, kDrop, kList, kFields, kStats, kShutdown, kReload, kVersion };

struct Invocation {
  std::string host;         // empty: the client library's default host
  std::optional<int> port;  // none: the port msql.conf gives
  std::string user;         // empty: the login the client library picks ($USER)
  bool force = false;       // -f: drop without asking
  Command command = Command::kVersion;
  std::vector<std::string> operands;  // the database, then the table
};

// The text --help prints, and a refused command line after its message.
std::string usage();

// Parses argv[1..argc) (--help and --version are answered before this).
StatusOr<Invocation> parseCommandLine(int argc, const char *const argv[]);

}  // namespace kelpo::msqladm
