/*
 * Turns parameter values into query text. writeTextValue asks isNumericLiteral whether a text may
 * go out bare between the group's delimiters through writeBare, or must go through writeQuoted
 * with each quote and backslash escaped. The format functions give the number forms that are
 * written bare, and the float ones refuse non-finite values. utf16leToUtf8 decodes wide text,
 * joins surrogate pairs and encodes each code point with appendUtf8.
 */
#include "param_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelpo::driver {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Encodes one code point in 1 to 4 bytes, chosen by its range: U+20AC takes the 3-byte branch and
// gives E2 82 AC. Callers pass at most 0x10FFFF, the largest value a surrogate pair yields.
void appendUtf8(std::string &out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

bool isNumericLiteral(std::string_view text) {
  size_t i = 0, n = text.size();
  // Trace of "-1.5e3": the sign is skipped, the loop counts 1 and 5 and takes the single point,
  // then stops at 'e'; the exponent loop counts 3 and i ends at n.
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  int digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    if (isDigit(text[i]))
      ++digits;
    else if (text[i] == '.' && !point)
      point = true;
    else
      break;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    int exponentDigits = 0;
    for (; i < n && isDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  // Any character left over, such as the blank in "42 " or the x in "1e5x", makes the text
  // non-numeric.
  return i == n;
}

void writeQuoted(QueryWriter &out, std::string_view text) {
  out.put('\'');
  for (char c : text) {
    if (c == '\'' || c == '\\') out.put('\\');
    out.put(c);
  }
  out.put('\'');
}

void writeTextValue(QueryWriter &out, std::string_view text, char open) {
  // With a quote as the opening character the text is always quoted, so "42" becomes '42' there
  // but stays bare between blanks.
  if (open == '\'' || !isNumericLiteral(text)) {
    writeQuoted(out, text);
    return;
  }
  writeBare(out, text, open);
}

void writeBare(QueryWriter &out, std::string_view text, char open) {
  out.put(open);
  out.put(text);
  out.put(open);
}

std::string formatInteger(long long value) {
  // 32 bytes hold the longest %lld text, which is the 20 characters of the most negative value,
  // plus its NUL.
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

// to_chars writes the C locale's forms whatever locale the host program
// set: a decimal comma in a query would split one value in two.
bool formatFloat(float value, std::string &text) {
  if (!std::isfinite(value)) return false;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                              std::chars_format::general, 6);
  text.assign(buffer, result.ptr);
  return true;
}

bool formatDouble(double value, std::string &text) {
  if (!std::isfinite(value)) return false;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest exact form
  text.assign(buffer, result.ptr);
  return true;
}

std::string utf16leToUtf8(const unsigned char *bytes, size_t count) {
  std::string out;
  size_t units = count / 2;
  for (size_t i = 0; i < units; ++i) {
    unsigned long unit = bytes[2 * i] | static_cast<unsigned long>(bytes[2 * i + 1]) << 8;
    if (unit == 0) break;
    // For a pair such as D83D followed by DE00, the code point is 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. The i + 1 < units test keeps the low unit's bytes inside count.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      unsigned long low = bytes[2 * i + 2] | static_cast<unsigned long>(bytes[2 * i + 3]) << 8;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high surrogate with no low one after it, or a lone low one, becomes U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    appendUtf8(out, unit);
  }
  return out;
}

}  // namespace kelpo::driver
