// Loading a library by path and looking up its entry points by name, with
// the numeric return codes of the original system, so that messages can show
// "rc=%d"; and the full file name of the running program.
#pragma once

#include <cstddef>

extern "C" {

typedef unsigned long APIRET;
// A module: a small number, 0 (NULLHANDLE) for the running program itself.
typedef unsigned long HMODULE;
typedef void (*PFN)();

constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;  // a null output pointer
constexpr APIRET ERROR_PROC_NOT_FOUND = 127;
constexpr APIRET ERROR_BAD_EXE_FORMAT = 193;

// Loads `moduleName` (a path). On failure the name that failed (the library
// itself, or one it needs) is copied into `failName` (cut to `failNameSize`).
APIRET DosLoadModule(char *failName, unsigned long failNameSize, const char *moduleName,
                     HMODULE *module);
// By name only: `ordinal` must be 0. `procName` null with ordinal 0 is
// ERROR_PROC_NOT_FOUND.
APIRET DosQueryProcAddr(HMODULE module, unsigned long ordinal, const char *procName, PFN *proc);
APIRET DosFreeModule(HMODULE module);

}  // extern "C"

namespace kelpo::dos {

// The full path and file name of the running program (/proc/self/exe), cut
// to `size` - 1 characters; false when it cannot be found.
bool queryProgramName(char *name, std::size_t size);

}  // namespace kelpo::dos
