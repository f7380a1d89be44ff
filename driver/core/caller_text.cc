/*
 * Turns an application's pointer-and-length text argument into a view. A null pointer gives an
 * absent text, and SQL_NTS reads up to the NUL. Any other negative length is flagged, and a
 * non-negative length is cut at the first NUL inside it.
 */
#include "caller_text.h"

#include <cstring>

namespace kelpo::driver {

CallerText callerText(const SQLCHAR *text, SQLSMALLINT length) {
  CallerText result;
  if (text == nullptr) return result;
  result.given = true;
  const char *chars = reinterpret_cast<const char *>(text);
  if (length == SQL_NTS) {
    result.text = std::string_view(chars);
  } else if (length < 0) {
    result.validLength = false;
  } else {
    // For example, length 5 over "ab\0cd" gives "ab".
    const void *nul = std::memchr(chars, '\0', static_cast<size_t>(length));
    size_t size = nul != nullptr ? static_cast<size_t>(static_cast<const char *>(nul) - chars)
                                 : static_cast<size_t>(length);
    result.text = std::string_view(chars, size);
  }
  return result;
}

}  // namespace kelpo::driver
