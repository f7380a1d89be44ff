// The driver's trace log: "%c [%s]%s\n" lines on standard error.
//
// Level 0 writes nothing, level 1 only "!" and ">" lines, level 2 every line.
// The level comes from KELPO_TRACE when the library is loaded.
#pragma once

#include "export.h"

namespace kelpo::driver {

// Markers, the first character of every trace line.
constexpr char kTraceArg = ' ';      // arguments at entry, pointer results
constexpr char kTraceDetail = '+';   // details worked out during the call
constexpr char kTraceError = '!';    // the error just recorded
constexpr char kTraceWarning = '>';  // warning or ignored input
constexpr char kTraceReturn = '<';   // the return line
constexpr char kTraceValue = 'o';    // a value handed back

void TracePrintf(char marker, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A handle or pointer as the trace shows it, with "$%08lX".
inline unsigned long tracePointer(const void *pointer) {
  return reinterpret_cast<unsigned long>(pointer);
}

// True when a line with this marker would be written; lets callers skip
// work that only feeds the trace.
bool TraceWanted(char marker);

}  // namespace kelpo::driver

// Exported for tools and tests. TraceSetLevel takes 0, 1 or 2 and
// TraceSetDriverName a name that is not empty; each answers 0, or -1 when it
// refuses the value and keeps the old one.
extern "C" {
KELPO_EXPORT int TraceSetLevel(int level);
KELPO_EXPORT int TraceSetDriverName(const char *name);
}
