/*
 * Turns raw input, either a stream or an already read string, into one NUL-terminated line in a
 * fixed buffer, by the same rules for both.
 */
#include "line_input.h"

#include <cstring>

namespace kelpo::sqlpeek {

LineStatus readInputLine(std::FILE *in, char (&line)[kLineBufferSize]) {
  std::memset(line, 0, sizeof line);
  std::size_t length = 0;
  bool tooLong = false;
  bool hasNul = false;
  bool readAny = false;
  for (;;) {
    int c = std::fgetc(in);
    if (c == EOF) break;
    readAny = true;
    if (c == '\n') break;
    if (c == '\0') hasNul = true;
    // Once 255 characters are stored, any further character before the line feed marks the line
    // too long. So 255 'x' followed by 'y' gives kTooLong, and byte 255 stays NUL.
    if (length == kMaxLineLength) {
      tooLong = true;
      continue;  // swallow the rest of the line
    }
    line[length++] = (c == '\r') ? ' ' : static_cast<char>(c);
  }
  if (!readAny || std::ferror(in)) return LineStatus::kEnd;
  if (tooLong || hasNul) {
    std::memset(line, 0, sizeof line);
    return tooLong ? LineStatus::kTooLong : LineStatus::kHasNul;
  }
  return LineStatus::kLine;
}

LineStatus takeInputLine(std::string_view text, char (&line)[kLineBufferSize]) {
  std::memset(line, 0, sizeof line);
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  // Length is checked before the NUL search, so a line that is both too long and holds a NUL
  // reports kTooLong, as readInputLine does.
  if (text.size() > kMaxLineLength) return LineStatus::kTooLong;
  if (text.find('\0') != std::string_view::npos) return LineStatus::kHasNul;
  for (std::size_t i = 0; i < text.size(); ++i)
    line[i] = (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
  return LineStatus::kLine;
}

}  // namespace kelpo::sqlpeek
