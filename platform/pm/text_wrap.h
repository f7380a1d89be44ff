// Breaking a message into lines of a given width, at blanks where it can.
#pragma once

#include <string>
#include <vector>

namespace kelpo::pm {

// Newlines end lines; longer lines break at the last blank that fits, or
// hard at `width` when a word is longer. `width` of 0 counts as 1.
std::vector<std::string> wrapText(const std::string &text, std::size_t width);

}  // namespace kelpo::pm
