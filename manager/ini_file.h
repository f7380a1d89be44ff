// Kelpo.INI: where it lies, reading it into a DrvEntry list, writing the list
// back (CR LF line ends).
#pragma once

#include "drv_entry.h"

namespace kelpo::manager {

// The path of Kelpo.INI: KELPO_INI when it is set and not empty, else
// "Kelpo.INI" in the directory of the running program. Null when the
// program's own path cannot be found. Static storage.
const char *QueryIniPath();
// The entries of the file; null when there is no path, no file, or no
// section line in it.
DrvEntry *LoadIniFile();
// Writes `list` over the file and frees the whole list: 0. -1 when the path
// cannot be found or the file cannot be opened for writing (the list is kept).
int SaveIniFile(DrvEntry *list);

}  // namespace kelpo::manager
