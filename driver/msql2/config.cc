// Loading msql.conf and looking its values up.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client_state.h"
#include "config_files.h"
#include "config_parse.h"
#include "msql_internal.h"

namespace msql {

namespace {

ClientConfig &config() { return clientState().config; }

// The installed default, <prefix>/etc/kelpo/msql.conf (set by the build).
#ifndef KELPO_INSTALLED_MSQL_CONF
#define KELPO_INSTALLED_MSQL_CONF ""
#endif
constexpr char kInstalledConfigPath[] = KELPO_INSTALLED_MSQL_CONF;

std::optional<std::string> programPath() {
  char program[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof program) return std::nullopt;
  return std::string(program, static_cast<size_t>(length));
}

// KELPO_MSQL_CONF comes first, because programs in system directories
// (isql, python3) have nowhere beside them to keep a file of their own.
std::vector<std::string> candidatesFor(const char *path) {
  if (path != nullptr && *path != '\0') return {path};
  return configCandidates(std::getenv("KELPO_MSQL_CONF"), programPath(), kInstalledConfigPath);
}

// What msqlConfigInt answers for a name that is no integer directive.
constexpr int kNoConfigNumber = -1;

// Room for one line of msql.conf as read, with its line feed and NUL.
constexpr int kConfigLineSize = 160;

struct FileCloser {
  void operator()(FILE *stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads an opened file into the table; false, with the "Config Error" text
// stored, on the first malformed line.
bool readConfigFile(FILE *stream, const std::string &path, ClientConfig *config) {
  // A longer line arrives in pieces, each taken as a line.
  char line[kConfigLineSize];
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
            applyConfigLine(&config->table, &inSection, std::string_view(line, length))) {
      config->error = configErrorText(error, lineNumber, path);
      return false;
    }
  }
  return true;
}

}  // namespace

bool configLoaded() { return config().loaded; }

std::optional<int> serverPort() {
  if (!config().loaded) msqlLoadConfig(nullptr);
  if (!config().error.empty()) {
    // The connection fails instead of the process: the caller may be any
    // program that loaded the driver.
    setError("%s", config().error.c_str());
    return std::nullopt;
  }
  return msqlConfigInt("tcp_port");
}

}  // namespace msql

int msqlLoadConfig(const char *path) {
  msql::ClientConfig &config = msql::config();
  config.loaded = true;  // a file that cannot be opened is not tried again
  config.error.clear();
  std::vector<msql::ConfigOpenFailure> failures;
  for (const std::string &candidate : msql::candidatesFor(path)) {
    msql::File stream(std::fopen(candidate.c_str(), "r"));
    if (!stream) {
      failures.push_back({candidate, std::strerror(errno)});
      continue;
    }
    if (msql::readConfigFile(stream.get(), candidate, &config)) return 0;
    std::fprintf(stderr, "\n%s\n\n", config.error.c_str());
    msql::setError("%s", config.error.c_str());
    return -1;
  }
  std::fprintf(stderr, "%s\n", msql::openFailureText(failures).c_str());
  return -1;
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
