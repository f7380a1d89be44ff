// Why the dynamic loader refused a module, in the numbers DosLoadModule
// returns, read from the loader's message.
#pragma once

#include <string_view>

#include "dos.h"

namespace kelpo::dos {

struct LoadFailure {
  APIRET rc;              // ERROR_FILE_NOT_FOUND or ERROR_BAD_EXE_FORMAT
  std::string_view name;  // the module, or a library it needs; points into the inputs
};

// `message` is the loader's "<name>: <reason>"; `moduleFileMissing` says the
// module's own file is known not to exist.
LoadFailure classifyLoadFailure(std::string_view moduleName, std::string_view message,
                                bool moduleFileMissing);

}  // namespace kelpo::dos
