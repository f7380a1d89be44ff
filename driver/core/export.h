// Everything in a driver library is hidden unless marked for export.
#pragma once

#define KELPO_EXPORT __attribute__((visibility("default")))
