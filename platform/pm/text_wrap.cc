/*
 * Splits text at each newline, then breaks any piece longer than width at its last blank within
 * reach, dropping that blank, or hard at width when no usable blank exists.
 */
#include "text_wrap.h"

namespace kelpo::pm {

std::vector<std::string> wrapText(const std::string &text, std::size_t width) {
  if (width == 0) width = 1;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= lets empty text still give one empty line, and a text ending in a newline give an empty
  // piece that the last step removes.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (line.size() > width) {
      // A blank exactly at index width still counts: "ab cd" at width 2 cuts at 2, giving "ab" and
      // "cd"; a blank at 0 would give an empty line, so that case breaks hard.
      std::size_t cut = line.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) {
        lines.push_back(line.substr(0, width));
        line.erase(0, width);
      } else {
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut + 1);
      }
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A message that ends with a newline has no empty last line to show.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace kelpo::pm
