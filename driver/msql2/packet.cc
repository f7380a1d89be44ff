/*
 * Builds the request and login texts in a caller's fixed buffer through Writer, which appends
 * piece by piece and, from the first piece that does not fit, refuses every later one. Each
 * formatter thus returns the whole length or -1. Nothing is NUL-terminated, and on -1 the pieces
 * that did fit stay written in out.
 */
#include "packet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "profile.h"

namespace msql {

namespace {

// Appends to a bounded area; remembers when something did not fit.
struct Writer {
  char *out;
  size_t capacity;
  size_t used = 0;
  bool overflow = false;

  void put(std::string_view text) {
    // used never passes capacity, so capacity - used cannot wrap.
    if (overflow || text.size() > capacity - used) {
      overflow = true;
      return;
    }
    std::memcpy(out + used, text.data(), text.size());
    used += text.size();
  }
  long result() const { return overflow ? -1 : static_cast<long>(used); }
};

}  // namespace

long formatRequest(char *out, size_t capacity, int code,
                   std::initializer_list<std::string_view> args) {
  Writer writer{out, capacity};
  writer.put(std::to_string(code));
  writer.put(":");
  bool first = true;
  for (std::string_view arg : args) {
    if (!first) writer.put(":");
    writer.put(arg);
    first = false;
  }
  writer.put("\n");
  return writer.result();
}

long formatLogin(char *out, size_t capacity, const char *user, const char *envUser) {
  Writer writer{out, capacity};
  if (user != nullptr && *user != '\0') {
    writer.put("x_");
    writer.put(user);
  } else {
    writer.put(envUser != nullptr ? envUser : profile::kFallbackLogin);
  }
  writer.put("\n");
  return writer.result();
}

}  // namespace msql
