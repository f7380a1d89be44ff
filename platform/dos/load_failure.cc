#include "load_failure.h"

namespace kelpo::dos {
namespace {

// The module's own name may hold ": " itself.
std::string_view failingName(std::string_view message, std::string_view moduleName) {
  if (message.size() > moduleName.size() &&
      message.compare(0, moduleName.size(), moduleName) == 0 && message[moduleName.size()] == ':') {
    return moduleName;
  }
  std::size_t colon = message.find(": ");
  return colon == std::string_view::npos ? moduleName : message.substr(0, colon);
}

}  // namespace

LoadFailure classifyLoadFailure(std::string_view moduleName, std::string_view message,
                                bool moduleFileMissing) {
  std::string_view name = failingName(message, moduleName);
  // Missing: the module itself, or a library it needs.
  if (message.find("No such file or directory") != std::string_view::npos) {
    return {ERROR_FILE_NOT_FOUND, name};
  }
  if (moduleFileMissing) return {ERROR_FILE_NOT_FOUND, moduleName};
  // There, but no module we can load (not ELF, another machine's, unresolved
  // functions, not readable).
  return {ERROR_BAD_EXE_FORMAT, name};
}

}  // namespace kelpo::dos
