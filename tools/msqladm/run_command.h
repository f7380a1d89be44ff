// Carries out one msqladm command through the client library.
#pragma once

#include <cstdio>

#include "command_line.h"

namespace kelpo::msqladm {

// Talks to the server, prints results on standard output and failures on
// standard error; `answers` is where drop reads its confirmation. Returns the
// exit status (exit_codes.h).
int runCommand(const Invocation &invocation, std::FILE *answers);

}  // namespace kelpo::msqladm
