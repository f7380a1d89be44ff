// The text of a REAL result value, as SQLite itself writes it (15
// significant digits; a whole number keeps ".0"), made directly for the
// values whose exact decimal form is short: a multiple of 1/1024 below 1e15
// with at most 15 significant digits. Their text is that exact form, which
// SQLite's general formatter also arrives at, many times more slowly.
#pragma once

#include <cstddef>

namespace msqlsrv {

constexpr std::size_t kShortRealTextSize = 40;

// Writes the text into `out` (kShortRealTextSize bytes, no NUL) and returns
// its length; 0 when the value is not one of the short ones (zero, NaN,
// infinities, finer fractions, large or long values).
std::size_t shortRealText(double value, char *out);

}  // namespace msqlsrv
