// Reading one statement line from the user.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace kelpo::sqlpeek {

constexpr std::size_t kLineBufferSize = 256;  // 255 characters and a NUL
constexpr std::size_t kMaxLineLength = kLineBufferSize - 1;

enum class LineStatus {
  kLine,     // the buffer holds the line, without its line end
  kTooLong,  // more than kMaxLineLength characters; buffer left empty
  kHasNul,   // the line holds a NUL byte; buffer left empty
  kEnd,      // end of input or a read error, nothing read
};

// Reads up to and including the next line feed. A line that cannot be passed
// on as a C string unchanged is consumed whole and reported, never cut.
// Carriage returns (and any stray line feed) become blanks.
LineStatus readInputLine(std::FILE *in, char (&line)[kLineBufferSize]);

// The same rules for a line that arrived whole (from the line editor), with
// or without its line feed.
LineStatus takeInputLine(std::string_view text, char (&line)[kLineBufferSize]);

}  // namespace kelpo::sqlpeek
