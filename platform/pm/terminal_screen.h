// The curses screen: taken while a dialog, message box or file dialog is
// shown, and given back (the terminal as it was) when the last one ends, at
// WinTerminate, at exit and on SIGINT/SIGTERM.
#pragma once

namespace kelpo::pm {

// Standard input and output are a terminal that curses can drive.
bool terminalUsable();
// Nested: the first enter takes the screen, the matching leave gives it back.
void enterScreen();
void leaveScreen();
// Gives the terminal back at once, whatever is open.
void restoreTerminal();

}  // namespace kelpo::pm
