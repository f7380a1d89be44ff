// The library's own trace on standard output, switched by VOZEVEZ_DEBUG.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "msql_internal.h"

namespace msql {

// If VOZEVEZ_DEBUG is unset nothing is printed; if it is set, the banner prints even when no
// keyword matches.
void readDebugSwitches() {
  const char *value = std::getenv("VOZEVEZ_DEBUG");
  if (value == nullptr) return;
  std::fputs("\n-------------------------------------------------------\n", stdout);
  std::fputs("VOZEVEZ_DEBUG found. kelpodr1 started with the following:-\n\n", stdout);
  struct Switch {
    const char *keyword;
    int bit;
    const char *line;
  };
  static const Switch switches[] = {
      {"msql_query", DEBUG_QUERY, "Debug level : query\n"},
      {"msql_api", DEBUG_API, "Debug level : api\n"},
      {"msql_malloc", DEBUG_MALLOC, "Debug level : malloc\n"},
  };
  // The value is split on ':'; each part must equal a keyword exactly and case matters, so empty
  // or unknown parts set nothing.
  std::string_view rest = value;
  while (true) {
    size_t colon = rest.find(':');
    std::string_view part = rest.substr(0, colon);
    for (const Switch &s : switches) {
      if (part == s.keyword) {
        // Bits are combined with OR, so a keyword given twice sets the same bit again but prints
        // its line twice.
        clientState().debugLevel |= s.bit;
        std::fputs(s.line, stdout);
      }
    }
    // The last part has no colon after it, so the loop ends once that part has been matched.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  std::fputs("\n-------------------------------------------------------\n\n", stdout);
  std::fflush(stdout);
}

}  // namespace msql

// Nothing prints unless the level shares a bit with the switches, or when the format is null.
void msqlTrace(int level, const char *format, ...) {
  if (!msql::tracing(level) || format == nullptr) return;
  char message[1024];
  va_list args;
  va_start(args, format);
  // A message longer than 1023 characters is cut to fit the 1024-byte buffer along with its
  // terminator.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::printf("[kelpodr1] %s", message);
  std::fflush(stdout);
}

bool msqlTracing(int level) { return msql::tracing(level); }
