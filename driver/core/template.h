// Statement templates: the SQL text with every parameter marker turned into a
// four-character marker group, and its expansion into a query text.
//
// In the template a literal "%" is written "%%"; a "?" outside quotes becomes
// the group <open> "%" <conversion> <close>, where the conversion is "?"
// (unbound), "s" (text), "d" (integer) or "g" (float), and <open>/<close> are
// both single quotes (value written as a string) or both blanks (bare).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "query_writer.h"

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

// Writes one marker group: the n-th (from 1), with its conversion character
// and its opening character. Returns false to stop the expansion.
using MarkerWriter = std::function<bool(int n, char conversion, char open, QueryWriter &)>;

// Expands a template into `out`: "%%" gives "%", each marker group goes to
// `writeMarker`, everything else is copied. False when `writeMarker` stopped
// it; overflow is left in `out`.
bool expandTemplate(const char *tmpl, const MarkerWriter &writeMarker, QueryWriter &out);
