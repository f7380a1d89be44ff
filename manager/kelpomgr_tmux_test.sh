#!/bin/sh
# kelpomgr for real, in a terminal (tmux), as a person uses it: create
# Kelpo.INI, add an entry, probe its driver, run the driver's own setup
# dialog, close; and leaving without writing (Ctrl-C, Abort); Ctrl-C in the
# driver's dialog, and a library that hangs while it is probed.
# Exit status 77 (skipped) when tmux is missing.
#   kelpomgr_tmux_test.sh <kelpomgr> <libkelpodr2.so> <a library that hangs when loaded>
set -u
program=$1
driver=$2
hanging=$3
. "$(dirname "$0")/../tests/support/tmux_session.sh"

ini="$work/Kelpo.INI"
# A short limit for the libraries: the driver's dialog, waiting for the
# user, is not held to it.
program_env="TERM=xterm KELPO_INI=$ini KELPOMGR_DRIVER_TIMEOUT=1"

# same_file <expected> <file>: the whole file, byte for byte.
same_file() {
  cmp -s "$1" "$2" || {
    fail "$2 holds other bytes than expected"
    od -c "$2" | head -20
  }
}

# No Kelpo.INI: the question, answered Yes; an entry added, probed, given
# its data source in the driver's dialog; Close writes it. The main
# dialog's Tab order: the list, Close, Abort, Setup, Add, Delete; the Driver
# Setup dialog's: Name, Comment, Driver File, File List, the check box, the
# radio buttons, the DSN, Okay, Cancel, Advanced, Info.
start create
wait_screen "can't find the Kelpo.INI file"
wait_screen "[ Yes ] [>No<]"
keys y
wait_screen "Kelpo Driver Manager V"
keys Tab Tab Tab Tab
wait_screen "[>Add<]"
keys Enter
wait_screen "Driver Setup"
wait_screen "[>Okay<]"
keys -l "Kelpo Test"
keys Tab
keys -l "a test entry"
keys Tab
keys -l "$driver"
wait_screen "Driver File:   $driver"
keys Enter
wait_screen "  Kelpo Test - a test entry"
wait_screen "[>Add<]"
# Select the entry in the list, then Setup.
keys Tab Tab Down
wait_screen "> Kelpo Test - a test entry"
keys Tab Tab Tab
wait_screen "[>Setup<]"
keys Enter
wait_screen "Name:          Kelpo Test"
wait_screen "Comment:       a test entry"
wait_screen "Driver File:   $driver"
keys BTab
wait_screen "[>Info<]"
keys Enter
wait_screen "Kelpomgr Driver Info"
wait_screen "ODBC level: 02.00, has Kelpo compatible driver setup"
keys Enter
wait_gone "Driver Info"
keys BTab
wait_screen "[>Advanced<]"
keys Enter
wait_screen "mSQL Adv. Setup"
wait_screen "User:"
# The user takes longer than the limit: the dialog stays.
sleep 2
keys -l joe
keys Tab
keys -l test
keys Tab
keys -l dbhost
wait_screen "Host:          dbhost"
keys Enter
wait_gone "mSQL Adv. Setup"
wait_screen "replacement DSN:      joe.test@dbhost"
keys BTab BTab
wait_screen "[>Okay<]"
keys Enter
wait_gone "Driver Setup"
wait_screen "> Kelpo Test - a test entry"
keys BTab BTab
wait_screen "[>Close<]"
keys Enter
ended exit=0
printf '%s\r\n' "[Kelpo Test]" \
  "        comment = a test entry" \
  "        trace = off" \
  "        driver = $driver" \
  "        dsn = joe.test@dbhost" >"$work/expected"
same_file "$work/expected" "$ini"

# No Kelpo.INI and Enter on the question: No is its default; exit 1 and
# still no file.
rm -f "$ini"
start refuse
wait_screen "[ Yes ] [>No<]"
keys Enter
ended exit=1
[ -e "$ini" ] && fail "Kelpo.INI made although refused"

# A file as a person wrote it (LF ends, a comment): any rewrite would show.
hand_written="$work/hand_written"
printf '%s\n' "# written by hand" "[Kelpo mSQL 2.x]" "driver = $driver" \
  "comment = kept as it is" >"$hand_written"

# Ctrl-C in the Driver Setup dialog, with a field changed: the terminal
# comes back and the program ends by SIGINT; the file stays.
cp "$hand_written" "$ini"
start interrupt
# A file read in selects its first entry.
wait_screen "> Kelpo mSQL 2.x - kept as it is"
keys Enter
wait_screen "Driver Setup"
wait_screen "Name:          Kelpo mSQL 2.x"
# Typed at the caret, which starts at the front. Under TERM=xterm tmux
# sends End as \E[4~, a sequence xterm's description does not name: it must
# be ignored, never taken for Esc (which would cancel the dialog).
keys -l "changed "
wait_screen "Name:          changed Kelpo mSQL 2.x"
keys End
keys -l "!"
wait_screen "Name:          changed !Kelpo mSQL 2.x"
keys C-c
ended exit=130
same_file "$hand_written" "$ini"

# Abort after deleting the entry: exit 3 and the file stays.
start abort
# A file read in selects its first entry.
wait_screen "> Kelpo mSQL 2.x - kept as it is"
keys BTab
wait_screen "[>Delete<]"
keys Enter
wait_screen "Shall I really remove this driver from the list?"
keys y
wait_gone "kept as it is"
keys BTab BTab BTab
wait_screen "[>Abort<]"
keys Enter
ended exit=3
same_file "$hand_written" "$ini"

# Ctrl-C in the driver's own dialog stops the library's process only; the
# program says so and goes on. Then Info on a library that hangs while it
# is loaded is stopped at the time limit (the stopped dialog's wait for a
# key does not hold the clock). Close writes both entries as they were.
printf '[hangs]\r\n        driver = %s\r\n[msql]\r\n        driver = %s\r\n' \
  "$hanging" "$driver" >"$ini"
cp "$ini" "$work/expected"
start cancel
wait_screen "> hangs"
keys Down
wait_screen "> msql"
keys Enter
wait_screen "Name:          msql"
keys BTab BTab
wait_screen "[>Advanced<]"
keys Enter
wait_screen "mSQL Adv. Setup"
keys C-c
wait_screen "interrupted (Ctrl-C)"
keys Enter
wait_gone "interrupted"
wait_gone "mSQL Adv. Setup"
keys Escape
wait_gone "Driver Setup"
keys Up
wait_screen "> hangs"
keys Enter
wait_screen "Name:          hangs"
keys BTab
wait_screen "[>Info<]"
keys Enter
wait_screen "did not finish within 1 seconds"
keys Enter
wait_gone "did not finish"
keys Escape
wait_gone "Driver Setup"
keys Tab
wait_screen "[>Close<]"
keys Enter
ended exit=0
same_file "$work/expected" "$ini"

finish
