// The answer that lets `msqladm drop` go ahead.
#pragma once

#include <string_view>

namespace kelpo::msqladm {

// True for "y" or "yes" in any case, blanks and the line end around it
// allowed; anything else, the empty answer included, keeps the database.
bool isConfirmation(std::string_view answer);

}  // namespace kelpo::msqladm
