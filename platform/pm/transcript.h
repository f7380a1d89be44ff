// The lines of the scripted back end's transcript, one event per line, so
// that tests can grep them. Formatting only; the back end writes them.
#pragma once

#include <string>
#include <vector>

#include "dialog.h"
#include "pm.h"

namespace kelpo::pm {

// C escapes for newline, tab, backslash and double quote.
std::string escapeText(const std::string &text);

std::string dialogOpenedLine(const Dialog &dialog);
// One line per entry field, check box or radio button, and list box.
std::vector<std::string> controlLines(const Dialog &dialog);
std::string actionLine(std::size_t lineNumber, const std::string &action);
std::string dialogDismissedLine(const Dialog &dialog);
std::string messageBoxLine(const std::string &caption, const std::string &text, ULONG style,
                           const std::string &answer);
// `chosen` is the path, or "cancel".
std::string fileDialogLine(const std::string &title, const std::string &start,
                           const std::string &chosen);

}  // namespace kelpo::pm
