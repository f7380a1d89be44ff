// Where Kelpo.INI lies, as a rule apart from the environment and the
// process it is asked in.
#pragma once

#include <cstddef>

namespace kelpo::manager {

// The path's buffer, its NUL included; a longer path counts as not found.
constexpr std::size_t kIniPathSize = 260;
constexpr char kIniFileName[] = "Kelpo.INI";

// `configured` (KELPO_INI) when it is not null and not empty; else
// kIniFileName after the last "/" of `programName` (after the whole name
// when it has none). False, and `path` unspecified, when there is no program
// name or the result does not fit.
bool composeIniPath(const char *configured, const char *programName, char (&path)[kIniPathSize]);

}  // namespace kelpo::manager
