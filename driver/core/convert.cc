#include "convert.h"

#include <charconv>
#include <cstring>

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// from_chars reads the C locale's form and takes no "+" or white space.
template <typename Number>
bool parseNumber(const char *text, Number *value) {
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (*text == '+' || *text == '-') return false;
  Number parsed;
  auto result = std::from_chars(text, text + std::strlen(text), parsed,
                                std::chars_format::general);
  if (result.ptr == text) return false;
  // Out of range counts as no number: from_chars leaves `parsed` unset.
  if (result.ec == std::errc::result_out_of_range) return false;
  *value = negative ? -parsed : parsed;
  return true;
}

}  // namespace

SQLLEN textToChar(const char *text, char *target, SQLLEN max) {
  if (max <= 0) return 0;
  SQLLEN copied = 0;
  while (copied < max && text[copied] != '\0') {
    target[copied] = text[copied];
    ++copied;
  }
  if (copied < max) std::memset(target + copied, 0, static_cast<size_t>(max - copied));
  return copied;
}

int32_t textToInteger(const char *text) {
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

bool textToFloat(const char *text, float *value) { return parseNumber(text, value); }

bool textToDouble(const char *text, double *value) { return parseNumber(text, value); }
