// Conversions of a result value's text into the application's C types.
// Pure: they write only the target they are given.
#pragma once

#include <cstdint>

#include "records.h"

namespace kelpo::driver {

// Copies at most `max` bytes of `text` into `target` and fills the rest of
// the `max` bytes with zeros; a text of `max` characters or more is cut and
// left without a terminator. Returns the number of characters copied; a
// `max` of 0 or less copies nothing.
SQLLEN textToChar(const char *text, char *target, SQLLEN max);

// Leading white space, an optional sign, decimal digits up to the first other
// character; no digits give 0; the value wraps modulo 2^32.
int32_t textToInteger(const char *text);

// Leading white space, an optional sign, digits with an optional decimal
// point and exponent. False, leaving *value unchanged, when the text holds
// no number.
bool textToFloat(const char *text, float *value);
bool textToDouble(const char *text, double *value);

}  // namespace kelpo::driver
