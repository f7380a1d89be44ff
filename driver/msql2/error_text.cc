// The library's single error text.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "msql_internal.h"
#include "profile.h"
#include "reply.h"

namespace msql {

char clientErrorText[MSQL_ERROR_TEXT_SIZE];

void clearError() { clientErrorText[0] = '\0'; }

void setError(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(clientErrorText, sizeof clientErrorText, format, args);
  va_end(args);
}

void setErrorFromReply(std::string_view reply) { setError("%s", errorTextOf(reply).c_str()); }

}  // namespace msql

char *msqlCopyError(char *buf) {
  if (buf == nullptr) return msql::clientErrorText;
  size_t length = std::strlen(msql::clientErrorText) + 1;
  std::memcpy(buf, msql::clientErrorText, length);
  if (msql::profile::kCopyErrorClearsBuffer)
    std::memset(buf + length, 0, sizeof msql::clientErrorText - length);
  return buf;
}
