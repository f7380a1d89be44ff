// The library's single error text.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "msql_internal.h"
#include "profile.h"
#include "reply.h"

namespace msql {

// Empties the text through its first byte only; the older bytes stay in the buffer.
void clearError() { clientState().errorText[0] = '\0'; }

void setError(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(clientState().errorText, sizeof clientState().errorText, format, args);
  va_end(args);
}

// The "%s" keeps a percent sign in the server's message from being read as a format.
void setErrorFromReply(std::string_view reply) { setError("%s", errorTextOf(reply).c_str()); }

}  // namespace msql

// A null buf returns the library's own text. Otherwise buf needs the text and its NUL, or all
// MSQL_ERROR_TEXT_SIZE bytes when the profile clears the rest.
char *msqlCopyError(char *buf) {
  char *text = msql::clientState().errorText;
  if (buf == nullptr) return text;
  size_t length = std::strlen(text) + 1;
  std::memcpy(buf, text, length);
  if (msql::profile::kCopyErrorClearsBuffer)
    std::memset(buf + length, 0, MSQL_ERROR_TEXT_SIZE - length);
  return buf;
}
