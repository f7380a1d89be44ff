// Feeds arbitrary bytes to the request parser and to the SQL translation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msql_wire.h"
#include "request.h"
#include "sql_translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  for (int level : {msql::wire::kLevel2, msql::wire::kLevel1}) {
    kelpo::StatusOr<msqlsrv::Request> request = msqlsrv::parseRequest(input, level);
    if (request.ok() && request->code == msql::wire::REQ_QUERY) {
      kelpo::StatusOr<msqlsrv::Translation> t = msqlsrv::translateQuery(request->argument);
      if (t.ok()) {
        // No statement separator and no comment opener may survive.
        std::size_t marks = 0;
        for (char c : t->sql) marks += c == '?';
        if (t->sql.find(';') != std::string::npos || t->sql.find("--") != std::string::npos ||
            t->sql.find("/*") != std::string::npos || marks != t->parameters.size()) {
          __builtin_trap();
        }
      }
    }
  }
  (void)msqlsrv::parseLoginUser(input);
  return 0;
}
