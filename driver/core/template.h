// Statement templates: the SQL text with every parameter marker turned into a
// four-character marker group, and its expansion into a query text.
//
// In the template a literal "%" is written "%%"; a "?" outside quotes becomes
// the group <open> "%" <conversion> <close>, where the conversion is "?"
// (unbound), "s" (text), "d" (integer) or "g" (float), and <open>/<close> are
// both single quotes (value written as a string) or both blanks (bare).
#pragma once

#include <cstddef>
#include <string_view>

#include "query_writer.h"

namespace kelpo::driver {

// Bytes the template of `sql` needs, its NUL included.
size_t templateSize(std::string_view sql);

// Writes the template of `sql` into `out`, which holds templateSize(sql)
// bytes, and terminates it.
void writeTemplate(std::string_view sql, char *out);

bool isConversionChar(char c);

// Number of marker groups in a template.
int countMarkers(const char *tmpl);

// Offset of the opening character of the ipar-th marker group (from 1), or
// -1 when there is none.
long findMarkerGroup(const char *tmpl, int ipar);

// Expands a template into `out`: "%%" gives "%", each marker group goes to
// `writeMarker`(n, conversion, open, out) for the n-th group (from 1), which
// writes the whole group and returns false to stop the expansion. False when
// it was stopped; overflow is left in `out`.
template <typename MarkerWriter>
bool expandTemplate(const char *tmpl, const MarkerWriter &writeMarker, QueryWriter &out) {
  int marker = 0;
  for (size_t i = 0; tmpl[i] != '\0' && !out.overflow(); ++i) {
    char c = tmpl[i];
    if (c == '%') {
      // A percent sign outside a group is always the first of an escaped pair.
      out.put('%');
      if (tmpl[i + 1] == '%') ++i;
      continue;
    }
    if (tmpl[i + 1] == '%' && isConversionChar(tmpl[i + 2]) && tmpl[i + 3] != '\0') {
      if (!writeMarker(++marker, tmpl[i + 2], c, out)) return false;
      i += 3;
      continue;
    }
    out.put(c);
  }
  return true;
}

}  // namespace kelpo::driver
