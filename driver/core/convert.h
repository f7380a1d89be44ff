// Conversions of a result value's text into the application's C types.
// Pure: they write only the target they are given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records.h"

namespace kelpo::driver {

// Copies at most `max` bytes of `text` into `target` and fills the rest of
// the `max` bytes with zeros; a text of `max` characters or more is cut and
// left without a terminator. Returns the number of characters copied; a
// `max` of 0 or less copies nothing.
SQLLEN textToChar(const char *text, char *target, SQLLEN max);

// What reading a number from a text gave. Only Converted writes *value.
enum class TextNumber { Converted, NoNumber, OutOfRange };

// Leading white space, an optional sign, decimal digits up to the first other
// character. NoNumber when there are no digits; OutOfRange when the value
// lies outside [lowest, highest].
TextNumber textToInteger(const char *text, int64_t lowest, int64_t highest, int64_t *value);

// Leading white space, an optional sign, digits with an optional decimal
// point and exponent. OutOfRange when the number is too large or too small
// for the target type.
TextNumber textToFloat(const char *text, float *value);
TextNumber textToDouble(const char *text, double *value);

// The same for a text whose byte count is known: `length` bytes and then
// its terminator (a NUL among them ends the text early, as above), or
// kUnknownLength. The answer is always what the calls above give; the count
// only spares them finding where short digits end.
constexpr size_t kUnknownLength = SIZE_MAX;
TextNumber textToInteger(const char *text, size_t length, int64_t lowest, int64_t highest,
                         int64_t *value);
TextNumber textToDouble(const char *text, size_t length, double *value);

}  // namespace kelpo::driver
