// Info and File List of the setup dialog: what a driver library is.
#pragma once

#include "pm.h"

namespace kelpo::manager {

constexpr int kProbeFailed = -1;
constexpr int kProbeWithoutSetup = 0;
constexpr int kProbeWithSetup = 1;

// Loads the library at `path`, checks its ODBC entry points, asks its ODBC
// level and tells the user in a message box owned by `owner`. kProbeFailed,
// or whether the library has a setup routine of its own.
int probeDriver(HWND owner, const char *path);

// The file dialog, starting from the Driver File field of the setup dialog
// `dialog`; a chosen file the probe accepts goes into that field.
void selectDriverFile(HWND dialog);

}  // namespace kelpo::manager
