// Search patterns of the catalog calls: '%' stands for any run of
// characters, '_' for one character, and a backslash takes the character
// after it literally.
#pragma once

#include <string_view>

namespace kelpo::driver {

constexpr char kPatternEscape = '\\';

// Whether `name` matches `pattern`, case and all.
bool matchesPattern(std::string_view pattern, std::string_view name);

// Whether a list of table types ("TABLE", "'TABLE','VIEW'", "%") names the
// only type the server has, TABLE (in any case).
bool listsTableType(std::string_view types);

}  // namespace kelpo::driver
