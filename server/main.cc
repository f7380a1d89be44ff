// msqlsrv: serves mSQL clients from SQLite files, one per database.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database_files.h"
#include "options.h"
#include "server.h"
#include "standard_options.h"

namespace {

msqlsrv::Server *running = nullptr;

extern "C" void onStopSignal(int) {
  if (running) running->stop();
}

// The databases of --create-db, made before the listening line so that a
// client that waits for it finds them. One that exists is left as it is.
bool createStartupDatabases(const msqlsrv::Options &options) {
  std::vector<std::string> existing = msqlsrv::listDatabases(options.dataDir);
  for (const std::string &name : options.createDatabases) {
    if (std::find(existing.begin(), existing.end(), name) != existing.end()) continue;
    if (kelpo::Status made = msqlsrv::createDatabase(options.dataDir, name); !made.ok()) {
      std::fprintf(stderr, "msqlsrv: --create-db %s: %s\n", name.c_str(), made.message().c_str());
      return false;
    }
    existing.push_back(name);
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (std::optional<int> answered =
          kelpo::answerStandardOption(argc, argv, "msqlsrv", msqlsrv::usage()))
    return *answered;
  kelpo::StatusOr<msqlsrv::Options> options = msqlsrv::parseOptions(argc, argv);
  if (!options.ok()) {
    std::fprintf(stderr, "msqlsrv: %s\n%s", options.message().c_str(), msqlsrv::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(msqlsrv::usage().c_str(), stdout);
    return 0;
  }
  // A missing data directory is made (its parent must exist), so a first
  // start needs no set-up; the data in it are the server's alone. A directory
  // that exists is the user's and keeps its mode.
  struct stat st;
  if (::stat(options->dataDir.c_str(), &st) != 0) ::mkdir(options->dataDir.c_str(), 0700);
  if (::stat(options->dataDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "msqlsrv: data directory %s is missing and cannot be made\n",
                 options->dataDir.c_str());
    return 1;
  }
  if (const char *failAt = std::getenv("MSQLSRV_FAIL_REQUEST_FOR_TEST"))
    options->failRequestForTest = std::atoll(failAt);
  msqlsrv::Server server(*options);
  if (kelpo::Status listening = server.listen(); !listening.ok()) {
    std::fprintf(stderr, "msqlsrv: %s\n", listening.message().c_str());
    return 1;
  }
  // Only once listen() holds the data directory's lock, so that a second
  // server never makes files in a directory another one serves; clients are
  // not served before run().
  if (!createStartupDatabases(*options)) return 1;
  running = &server;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::printf("msqlsrv: listening on %s:%d (protocol level %d)\n", server.address().c_str(),
              server.port(), server.level());
  std::fflush(stdout);
  server.run();
  running = nullptr;
  return 0;
}
