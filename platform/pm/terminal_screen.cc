#include "terminal_screen.h"

#include "shared_state.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace kelpo::pm {
namespace {

// Enough for Esc to feel immediate, long enough for a key's escape sequence.
// How long curses waits for the rest of a key sequence after Esc: long enough
// for a sequence split on its way over ssh.
constexpr int kEscapeDelayMs = 100;
constexpr int kHandledSignals[] = {SIGINT, SIGTERM};

SCREEN *screen = nullptr;
bool triedScreen = false;
bool active = false;
int depth = 0;
struct sigaction previousActions[sizeof kHandledSignals / sizeof kHandledSignals[0]];

void onSignal(int signal) {
  if (active) endwin();
  active = false;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void installHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof kHandledSignals / sizeof kHandledSignals[0]; ++i) {
    sigaction(kHandledSignals[i], &action, &previousActions[i]);
  }
}

void removeHandlers() {
  for (std::size_t i = 0; i < sizeof kHandledSignals / sizeof kHandledSignals[0]; ++i) {
    sigaction(kHandledSignals[i], &previousActions[i], nullptr);
  }
}

void restoreAtExit() { restoreTerminal(); }

bool createScreen() {
  triedScreen = true;
  const char *term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return false;
  // Without cursor addressing no dialog can be drawn.
  char capability[] = "cup";
  char *cup = tigetstr(capability);
  bool addressable = cup != nullptr && cup != reinterpret_cast<char *>(-1);
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  endwin();
  if (!addressable) {
    delscreen(screen);
    screen = nullptr;
    return false;
  }
  std::atexit(restoreAtExit);
  return true;
}

}  // namespace

bool terminalUsable() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (!triedScreen) createScreen();
  return screen != nullptr;
}

void enterScreen() {
  if (depth++ > 0 || screen == nullptr) return;
  installHandlers();
  reset_prog_mode();
  refresh();
  active = true;
}

void leaveScreen() {
  if (depth == 0 || --depth > 0) return;
  restoreTerminal();
}

void restoreTerminal() {
  depth = 0;
  if (!active) return;
  clear();
  refresh();
  endwin();
  active = false;
  removeHandlers();
}

void repaintScreen() {
  if (!active) return;
  // Another process drew on the terminal and may have changed its modes.
  reset_prog_mode();
  clearok(curscr, TRUE);
}

int readKey() {
  constexpr int kEscape = 27;
  UserWait waiting;
  int key = getch();
  if (key != kEscape) return key;
  // curses already waited for a sequence it knows; what follows at once
  // belongs to one it does not.
  nodelay(stdscr, TRUE);
  int next = getch();
  if (next == '[' || next == 'O') {
    // CSI: parameter and intermediate bytes up to a final byte; SS3: one byte.
    int byte = getch();
    while (next == '[' && byte != ERR && (byte < 0x40 || byte > 0x7E)) byte = getch();
  }
  nodelay(stdscr, FALSE);
  return next == ERR ? kEscape : kIgnoredKey;
}

}  // namespace kelpo::pm
