// Loading msql.conf and looking its values up.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_parse.h"
#include "client_state.h"
#include "msql_internal.h"

namespace msql {

namespace {

ClientConfig &config() { return clientState().config; }

// The file beside the running program; KELPO_MSQL_CONF may name another,
// because programs in system directories have nowhere to keep one.
std::string defaultConfigPath() {
  const char *chosen = std::getenv("KELPO_MSQL_CONF");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  char program[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof program)
    return "/PUBLIC/mSQL2/msql.conf";
  return configFileBeside(std::string_view(program, static_cast<size_t>(length)));
}

// What msqlConfigInt answers for a name that is no integer directive.
constexpr int kNoConfigNumber = -1;

// Room for one line of msql.conf as read, with its line feed and NUL.
constexpr int kConfigLineSize = 160;

[[noreturn]] void configError(const char *message, int lineNumber) {
  std::fprintf(stderr, "\nConfig Error : %s at line %d\n\n", message, lineNumber);
  std::exit(1);
}

}  // namespace

bool configLoaded() { return config().loaded; }

int serverPort() {
  if (!config().loaded) msqlLoadConfig(nullptr);
  return msqlConfigInt("tcp_port");
}

}  // namespace msql

int msqlLoadConfig(const char *path) {
  std::string file =
      path != nullptr && *path != '\0' ? std::string(path) : msql::defaultConfigPath();
  msql::ClientConfig &config = msql::config();
  config.loaded = true;
  FILE *stream = std::fopen(file.c_str(), "r");
  if (stream == nullptr) {
    int error = errno;
    std::fprintf(stderr, "Failed to open config file: %s\n", std::strerror(error));
    return -1;
  }
  // A longer line arrives in pieces, each taken as a line.
  char line[msql::kConfigLineSize];
  int lineNumber = 0;
  bool inSection = false;
  while (std::fgets(line, sizeof line, stream) != nullptr) {
    ++lineNumber;
    size_t length = std::strlen(line);
    // Read as text: a CR LF line end is a line feed.
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
      line[length - 2] = '\n';
      line[--length] = '\0';
    }
    if (const char *error =
            msql::applyConfigLine(&config.table, &inSection, std::string_view(line, length))) {
      std::fclose(stream);
      msql::configError(error, lineNumber);
    }
  }
  std::fclose(stream);
  return 0;
}

int msqlConfigInt(const char *name) {
  const msql::ConfigEntry *entry = name != nullptr ? msql::config().table.find(name) : nullptr;
  return entry != nullptr && entry->isInteger ? entry->number : msql::kNoConfigNumber;
}

const char *msqlConfigText(const char *name) {
  if (name == nullptr) return nullptr;
  std::optional<std::string> text = msql::config().table.expandedText(name);
  if (!text) return nullptr;
  char(&answer)[sizeof msql::ClientConfig::lookupBuffer] = msql::config().lookupBuffer;
  std::snprintf(answer, sizeof answer, "%s", text->c_str());
  return answer;
}
