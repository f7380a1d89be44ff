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
// The next refresh redraws the whole screen in the program's terminal modes.
void repaintScreen();

// The next key, as getch gives it, except that an escape sequence the
// terminal description does not name (End as some terminals send it, Alt
// with a key) comes back whole as kIgnoredKey: only a lone Esc is Esc, so an
// unknown key never closes a dialog and loses what was typed.
constexpr int kIgnoredKey = -2;
int readKey();

}  // namespace kelpo::pm
