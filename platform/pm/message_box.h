// What a message box style means: its buttons, the default one and the icon.
#pragma once

#include <cstddef>
#include <vector>

#include "pm.h"

namespace kelpo::pm {

struct MessageBoxButton {
  const char *word;   // the script's answer: yes, no, ok, cancel
  const char *label;  // on the screen
  ULONG result;       // MBID_*
};

// The buttons in screen order; styles without a known button set get OK.
std::vector<MessageBoxButton> messageBoxButtons(ULONG style);
// Index of the default button (MB_DEFBUTTONn), within the buttons.
std::size_t defaultButton(ULONG style);
// "Question", "Error", "Information", "Warning", or empty without an icon.
const char *iconWord(ULONG style);

}  // namespace kelpo::pm
