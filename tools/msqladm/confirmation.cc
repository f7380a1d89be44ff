/*
 * Decides whether a typed answer confirms a drop: it trims blanks, lowercases, and accepts only
 * "y" or "yes".
 */
#include "confirmation.h"

#include <cctype>
#include <string>

namespace kelpo::msqladm {

bool isConfirmation(std::string_view answer) {
  const char *blanks = " \t\r\n";
  size_t start = answer.find_first_not_of(blanks);
  // An empty or all-blank answer stops here as a refusal.
  if (start == std::string_view::npos) return false;
  size_t end = answer.find_last_not_of(blanks);
  std::string word;
  for (char c : answer.substr(start, end - start + 1))
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == "y" || word == "yes";
}

}  // namespace kelpo::msqladm
