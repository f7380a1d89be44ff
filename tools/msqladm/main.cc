// msqladm: creates, drops and lists databases, describes tables and runs the
// administration requests of an mSQL server.
#include <cstdio>

#include "command_line.h"
#include "exit_codes.h"
#include "run_command.h"
#include "standard_options.h"

int main(int argc, char **argv) {
  namespace adm = kelpo::msqladm;
  if (std::optional<int> answered =
          kelpo::answerStandardOption(argc, argv, "msqladm", adm::usage()))
    return *answered;
  kelpo::StatusOr<adm::Invocation> invocation = adm::parseCommandLine(argc, argv);
  if (!invocation.ok()) {
    std::fprintf(stderr, "msqladm: %s\n%s", invocation.message().c_str(), adm::usage().c_str());
    return adm::kExitUsage;
  }
  return adm::runCommand(*invocation, stdin);
}
