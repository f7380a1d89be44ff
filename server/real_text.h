// The text of a REAL result value: the shortest decimal that reads back to
// the same double. Numbers from 1e-4 up to 1e15 are written out in full (a
// whole number keeps ".0", as clients have always seen), others with an
// exponent ("1e+300", "2.5e-07"); infinities are "Inf" and "-Inf".
#pragma once

#include <cstddef>

namespace msqlsrv {

constexpr std::size_t kRealTextSize = 40;

// Writes the text into `out` (kRealTextSize bytes, no NUL) and returns its
// length. Allocates nothing: it runs for every REAL of every row.
std::size_t realText(double value, char *out);

// The same text made the general way only, without the shortcut realText
// takes for values of few digits: what the shortcut must agree with.
std::size_t realTextInFull(double value, char *out);

}  // namespace msqlsrv
