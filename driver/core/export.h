// Everything in a driver library is hidden unless marked for export.
//
// The entry points are defined with extern "C" inside namespace
// kelpo::driver, next to the code they use: C linkage ignores the namespace,
// so each one is the function sql.h declares, under its plain name.
#pragma once

#define KELPO_EXPORT __attribute__((visibility("default")))
