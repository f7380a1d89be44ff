/*
 * Builds the ordered list of msql.conf paths to try, and the texts that report what happened,
 * without opening any file. configCandidates takes the environment's file, then the file beside
 * the program (or the fixed directory's file), then the installed one. The other three functions
 * only format messages.
 */
#include "config_files.h"

#include <algorithm>

#include "config_parse.h"

namespace msql {

std::vector<std::string> configCandidates(const char *environmentPath,
                                          const std::optional<std::string> &programPath,
                                          std::string_view installedPath) {
  std::vector<std::string> candidates;
  // The search keeps a path at its first position, so an environment path equal to the installed
  // one is tried first and not again.
  auto add = [&candidates](std::string path) {
    if (std::find(candidates.begin(), candidates.end(), path) == candidates.end())
      candidates.push_back(std::move(path));
  };
  if (environmentPath != nullptr && *environmentPath != '\0') add(environmentPath);
  add(programPath ? configFileBeside(*programPath)
                  : std::string(kProgramlessConfigDirectory) + "/msql.conf");
  if (!installedPath.empty()) add(std::string(installedPath));
  return candidates;
}

std::string openFailureText(const std::vector<ConfigOpenFailure> &failures) {
  std::string text = "Failed to open config file";
  if (!failures.empty()) {
    const std::string &reason = failures.front().reason;
    text += ": " + reason + " (tried ";
    for (size_t i = 0; i < failures.size(); ++i) {
      if (i > 0) text += ", ";
      text += failures[i].path;
      // Only a reason that differs from the first file's is repeated, so two missing files share
      // one "No such file or directory" before "(tried".
      if (failures[i].reason != reason) text += ": " + failures[i].reason;
    }
    text += ")";
  }
  return text + "; the defaults are in force";
}

std::string configPortSource(int lineNumber, std::string_view path) {
  return "msql.conf line " + std::to_string(lineNumber) + " of " + std::string(path);
}

std::string configErrorText(std::string_view message, int lineNumber, std::string_view path) {
  return "Config Error : " + std::string(message) + " at line " + std::to_string(lineNumber) +
         " of " + std::string(path);
}

}  // namespace msql
