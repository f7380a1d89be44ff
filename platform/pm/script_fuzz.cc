// Fuzzes the reading of an actions file: any bytes give actions or an error
// that names a line of the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string content(reinterpret_cast<const char *>(data), size);
  kelpo::pm::ParsedScript parsed = kelpo::pm::parseScript(content);
  std::size_t lines = 1;
  for (char c : content) lines += c == '\n';
  if (parsed.errorLine > lines || (parsed.errorLine != 0) == parsed.error.empty()) __builtin_trap();
  for (const kelpo::pm::ScriptAction &action : parsed.actions) {
    if (action.line == 0 || action.line > lines || action.id > 0xFFFF) __builtin_trap();
  }
  return 0;
}
