/*
 * Trace lines are written to standard error under one level and one driver name, which every
 * function here shares. TraceWanted maps the level and a line's marker to yes or no, and
 * TracePrintf calls it before formatting. Each line is formatted into a fixed buffer and written
 * as the marker, the bracketed driver name and the text. TraceSetLevel and TraceSetDriverName
 * change the shared settings under an EntryGuard and leave them unchanged when they refuse a
 * value.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_profile.h"
#include "entry_lock.h"

namespace kelpo::driver {

namespace {

constexpr int kTraceBufferSize = 2048;
constexpr int kDriverNameSize = 256;

int traceLevel = 0;
char driverName[kDriverNameSize] = KELPO_DRIVER_NAME;

// KELPO_TRACE=0|1|2 sets the level once, when the library is loaded.
__attribute__((constructor)) void traceLevelFromEnvironment() {
  const char *value = std::getenv("KELPO_TRACE");
  // Only a one-character value is used, so "12" or "" keep level 0; "3" gives 3 and "x" gives 'x'
  // - '0' = 72, and TraceSetLevel refuses both.
  if (value == nullptr || value[0] == '\0' || value[1] != '\0') return;
  TraceSetLevel(value[0] - '0');
}

}  // namespace

bool TraceWanted(char marker) {
  switch (traceLevel) {
    case 1: return marker == kTraceError || marker == kTraceWarning;
    case 2: return true;
    default: return false;
  }
}

void TracePrintf(char marker, const char *format, ...) {
  if (traceLevel == 0) return;
  if (marker == '\0' || format == nullptr) return;
  if (!TraceWanted(marker)) return;

  // vsnprintf keeps at most 2047 characters and a NUL, so a 3000-character text loses its last
  // 953.
  char text[kTraceBufferSize];  // longer lines are cut
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  std::fprintf(stderr, "%c [%s]%s\n", marker, driverName, text);
  std::fflush(stderr);
}

extern "C" KELPO_EXPORT int TraceSetLevel(int level) {
  const EntryGuard entryGuard;
  if (level < 0 || level > 2) return -1;
  traceLevel = level;
  return 0;
}

extern "C" KELPO_EXPORT int TraceSetDriverName(const char *name) {
  const EntryGuard entryGuard;
  if (name == nullptr || name[0] == '\0') return -1;
  std::strncpy(driverName, name, kDriverNameSize - 1);  // pads with NULs
  driverName[kDriverNameSize - 1] = '\0';
  return 0;
}

}  // namespace kelpo::driver
