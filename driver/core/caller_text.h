// A text argument as an application passes it: a pointer and a length, or
// SQL_NTS for a NUL-terminated text.
#pragma once

#include <sql.h>

#include <string_view>

namespace kelpo::driver {

struct CallerText {
  bool given = false;       // pointer not null
  bool validLength = true;  // false for a negative length other than SQL_NTS
  std::string_view text;    // empty unless given with a valid length
};

// Reads no further than the length; stops at a NUL inside it.
CallerText callerText(const SQLCHAR *text, SQLSMALLINT length);

}  // namespace kelpo::driver
