// Loading msql.conf and looking its values up.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client_state.h"
#include "config_files.h"
#include "config_parse.h"
#include "msql_internal.h"
#include "regular_file.h"
#include "server_address.h"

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

// Feeds the file's text into the table; false, with the "Config Error" text
// stored, on the first malformed line.
bool readConfigText(std::string_view text, const std::string &path, ClientConfig *config) {
  int lineNumber = 0;
  bool inSection = false;
  while (!text.empty()) {
    std::string line(takeConfigLine(&text));
    ++lineNumber;
    // Read as text: a CR LF line end is a line feed.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
      line.replace(line.size() - 2, 2, "\n");
    if (const char *error = applyConfigLine(&config->table, &inSection, line, lineNumber)) {
      config->error = configErrorText(error, lineNumber, path);
      return false;
    }
  }
  return true;
}

}  // namespace

bool configLoaded() { return config().loaded; }

std::optional<ServerPort> serverPort() {
  if (!config().loaded) msqlLoadConfig(nullptr);
  if (!config().error.empty()) {
    // The connection fails instead of the process: the caller may be any
    // program that loaded the driver.
    setError("%s", config().error.c_str());
    return std::nullopt;
  }
  const ConfigEntry *port = config().table.find("tcp_port");
  if (port->line == 0) return ServerPort{port->number, kDefaultPortSource};
  return ServerPort{port->number, configPortSource(port->line, config().path)};
}

}  // namespace msql

int msqlLoadConfig(const char *path) {
  msql::ClientConfig &config = msql::config();
  config.loaded = true;  // a file that cannot be opened is not tried again
  config.error.clear();
  std::vector<msql::ConfigOpenFailure> failures;
  for (const std::string &candidate : msql::candidatesFor(path)) {
    // A FIFO, a device or a directory is passed over like a missing file,
    // so that no name can hang or spin the connect.
    kelpo::RegularFileRead file =
        kelpo::readRegularFile(candidate.c_str(), msql::kConfigFileSizeLimit);
    if (!file.ok) {
      failures.push_back({candidate, file.reason});
      continue;
    }
    config.path = candidate;
    if (msql::readConfigText(file.bytes, candidate, &config)) return 0;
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
