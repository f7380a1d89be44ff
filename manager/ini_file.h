// Kelpo.INI: where it lies, reading it into a DrvEntry list, writing the list
// back (CR LF line ends).
#pragma once

#include "drv_entry.h"
#include "ini_text.h"

namespace kelpo::manager {

// The path of Kelpo.INI: KELPO_INI when it is set and not empty, else
// "Kelpo.INI" in the directory of the running program. Null when the
// program's own path cannot be found. Static storage.
const char *QueryIniPath();
// The entries of the file; null when there is no path, no file, or no
// section line in it. Names and values too long for their field go whole
// into `longTexts`, when it is given, for SaveIniFile.
DrvEntry *LoadIniFile(LongTexts *longTexts = nullptr);
// Writes `list` over the file and frees the whole list: 0. -1 when the path
// cannot be found or the file cannot be written (the list is kept).
int SaveIniFile(DrvEntry *list, const LongTexts *longTexts = nullptr);

}  // namespace kelpo::manager
