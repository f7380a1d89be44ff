// Where msql.conf is looked for, and the texts that say what was found:
// no file, only names and messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msql {

// msql.conf holds six directives and their comments and has no reason to be
// larger; the cap keeps a mistaken name (a log, an image) from being read whole.
constexpr size_t kConfigFileSizeLimit = 1024 * 1024;

// Where the program's own file is looked for when the running program's file
// name cannot be obtained.
constexpr char kProgramlessConfigDirectory[] = "/PUBLIC/mSQL2";

// The files to try, in order, when no path is given: the one KELPO_MSQL_CONF
// names (null or empty: none), the one beside the running program (none
// known: in kProgramlessConfigDirectory), then the installed one.
// Each file is named once.
std::vector<std::string> configCandidates(const char *environmentPath,
                                          const std::optional<std::string> &programPath,
                                          std::string_view installedPath);

struct ConfigOpenFailure {
  std::string path;
  std::string reason;  // the system's description
};

// "Failed to open config file: <reason> (tried <files>); the defaults are in
// force", without a line end. A file whose reason differs from the first
// file's carries its own.
std::string openFailureText(const std::vector<ConfigOpenFailure> &failures);

// Where a tcp_port came from: "msql.conf line <n> of <file>".
std::string configPortSource(int lineNumber, std::string_view path);

// "Config Error : <message> at line <n> of <file>", without line ends.
std::string configErrorText(std::string_view message, int lineNumber, std::string_view path);

}  // namespace msql
