// How parameter values are written into a query text. Pure functions over a
// QueryWriter, so every value form can be tested without a statement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "query_writer.h"

namespace kelpo::driver {

// An optional sign, digits with at most one decimal point (at least one digit
// in all), and an optional exponent: "e" or "E", an optional sign and digits.
bool isNumericLiteral(std::string_view text);

// Writes text as a string literal: single quotes around it, and a backslash
// before each single quote and each backslash in it.
void writeQuoted(QueryWriter &out, std::string_view text);

// Writes a text value for a marker group with the given opening character: a
// numeric literal between blanks stays bare, anything else is quoted.
void writeTextValue(QueryWriter &out, std::string_view text, char open);

// Writes a number or other bare token between the group's delimiters.
void writeBare(QueryWriter &out, std::string_view text, char open);

// Formats numbers as the query text shows them: "%d", "%g" of a float
// widened to double, or the shortest form that reads back as the same
// double. The float forms fail (return false) for NaN and infinities, which
// have no literal.
std::string formatInteger(long long value);
bool formatFloat(float value, std::string &text);
bool formatDouble(double value, std::string &text);

// UTF-16LE (byte count) to UTF-8; an unpaired surrogate becomes U+FFFD and
// a trailing odd byte is dropped. The text ends at the first U+0000.
std::string utf16leToUtf8(const unsigned char *bytes, size_t count);

}  // namespace kelpo::driver
