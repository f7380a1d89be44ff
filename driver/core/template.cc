#include "template.h"

namespace kelpo::driver {

namespace {

constexpr char kMarkerGroup[] = "'%?'";

// Tracks whether the scan is inside a quoted literal. A backslash inside
// single quotes escapes the next character, as it does for the server, so a
// "?" after \' in a string is still inside the string: a marker found there
// would put a bound value outside the server's literal.
class QuoteScan {
 public:
  // Feeds one character; true when it is a "?" that stands outside quotes.
  bool isMarker(char c) {
    if (escaped_) {
      escaped_ = false;
      return false;
    }
    switch (state_) {
      case State::None:
        if (c == '\'')
          state_ = State::Single;
        else if (c == '"')
          state_ = State::Double;
        else
          return c == '?';
        return false;
      case State::Single:
        if (c == '\\')
          escaped_ = true;
        else if (c == '\'')
          state_ = State::None;
        return false;
      case State::Double:
        if (c == '"') state_ = State::None;
        return false;
    }
    return false;
  }

 private:
  enum class State { None, Single, Double };
  State state_ = State::None;
  bool escaped_ = false;
};

}  // namespace

size_t templateSize(std::string_view sql) {
  size_t size = 1;
  QuoteScan scan;
  for (char c : sql) {
    if (scan.isMarker(c))
      size += 4;
    else if (c == '%')
      size += 2;
    else
      size += 1;
  }
  return size;
}

void writeTemplate(std::string_view sql, char *out) {
  QuoteScan scan;
  for (char c : sql) {
    if (scan.isMarker(c)) {
      for (int i = 0; i < 4; ++i) *out++ = kMarkerGroup[i];
    } else if (c == '%') {
      *out++ = '%';
      *out++ = '%';
    } else {
      *out++ = c;
    }
  }
  *out = '\0';
}

bool isConversionChar(char c) { return c == '?' || c == 's' || c == 'd' || c == 'g'; }

long findMarkerGroup(const char *tmpl, int ipar) {
  int count = 0;
  for (long i = 0; tmpl[i] != '\0'; ++i) {
    if (tmpl[i] != '%') continue;
    if (tmpl[i + 1] == '%') {
      ++i;  // an escaped percent sign
    } else if (isConversionChar(tmpl[i + 1]) && i > 0) {
      if (++count == ipar) return i - 1;
      ++i;
    }
  }
  return -1;
}

int countMarkers(const char *tmpl) {
  int count = 0;
  for (long i = 0; tmpl[i] != '\0'; ++i) {
    if (tmpl[i] != '%') continue;
    if (tmpl[i + 1] == '%') {
      ++i;
    } else if (isConversionChar(tmpl[i + 1]) && i > 0) {
      ++count;
      ++i;
    }
  }
  return count;
}

}  // namespace kelpo::driver
