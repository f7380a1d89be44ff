/*
 * Matches catalog search patterns against names and reads the table-type list that SQLTables gets.
 * matchesPattern walks the pattern and the name together and remembers the last '%' to retry from.
 * listsTableType splits a comma list, trims each item and strips one pair of single quotes before
 * comparing it.
 */
#include "catalog_pattern.h"

#include <cctype>

namespace kelpo::driver {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
  // Iterative with one back-track point: the last '%' seen. Linear enough
  // for names, and no recursion however many '%' a caller sends.
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pattern.size()) {
      // A backslash as the last pattern character stands for itself, and an escaped '_' or '%'
      // must match that character literally.
      bool escaped = pattern[p] == kPatternEscape && p + 1 < pattern.size();
      char wanted = escaped ? pattern[p + 1] : pattern[p];
      if ((!escaped && wanted == '_') || wanted == name[n]) {
        p += escaped ? 2 : 1;
        ++n;
        continue;
      }
    }
    // On a mismatch the last '%' takes one more name character and the rest is retried; e.g. "a%c"
    // against "abbc" retries until the '%' has taken "bb".
    if (starP == std::string_view::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

bool listsTableType(std::string_view types) {
  while (!types.empty()) {
    size_t comma = types.find(',');
    std::string_view item = trimmed(types.substr(0, comma));
    if (item.size() >= 2 && item.front() == '\'' && item.back() == '\'')
      item = item.substr(1, item.size() - 2);
    if (item == "%" || equalsIgnoringCase(item, "TABLE")) return true;
    if (comma == std::string_view::npos) break;
    types.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace kelpo::driver
