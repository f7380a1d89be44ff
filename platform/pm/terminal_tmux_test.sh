#!/bin/sh
# The terminal back end for real: the sample program in a tmux pane, keys
# sent in, the screen and the program's reports read back. Each step waits
# for what it needs to see (a bounded number of looks), never for a time.
# Exit status 77 (skipped) when tmux is missing.
#   terminal_tmux_test.sh <pm_sample>
set -u
program=$1
. "$(dirname "$0")/../../tests/support/tmux_session.sh"

# Entry editing within the limit, Tab, list arrows, Space on check box and
# radio buttons, arrows between radio buttons, Enter in a list (a nested
# dialog), Enter for the default button.
start dialog
wait_screen "Sample"
wait_screen "initial-name"
keys End
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do keys BSpace; done
keys -l abcdefghij
wait_screen "abcdefgh "
on_screen "abcdefghi" && fail "typing went past the limit of 8"
keys Left Left Delete Home
keys -l Z
wait_screen "Zabcdefh"
keys Tab Down
wait_report "selected 2"
keys Up Up
wait_report "selected 0"
keys Tab Space
wait_screen "[x] Trace"
keys Tab Space
wait_screen "(*) stdout"
wait_screen "( ) stderr"
keys Down
wait_screen "(*) stderr"
wait_screen "( ) stdout"
keys BTab BTab BTab Enter
wait_screen "Nested"
wait_screen "Apple"
keys Enter
wait_report "nested -> 1"
keys BTab Enter
wait_report "name = Zabcdefh"
wait_report "result 1"
ended exit=0

# A message box from a dialog: its icon word and its default button.
start ask
wait_screen "Sample"
for _ in 1 2 3 4 5 6 7 8 9; do keys Tab; done
keys Enter
wait_screen "Question"
wait_screen "Really remove it?"
wait_screen "[ Yes ] [>No<]"
keys Enter
wait_report "ask -> 7"
keys Escape
wait_report "result 2"
ended exit=0

# A message box alone: moving to Cancel.
start box box
wait_screen "Write the file?"
wait_screen "Error"
wait_screen "[>OK<] [ Cancel ]"
keys Right Enter
wait_report "box -> 2"
ended exit=0

# The file dialog: a typed directory is entered, Enter on a directory in
# the list enters it, Enter on a file chooses it; Esc cancels.
mkdir -p "$work/files/sub"
: >"$work/files/sub/lib.so"
: >"$work/files/a.txt"
start file file
wait_screen "Pick a file"
wait_screen "start.so"
keys Tab
for _ in 1 2 3 4 5 6 7 8; do keys BSpace; done
keys -l "$work/files"
keys Enter
wait_screen "Directory: $work/files"
wait_screen "a.txt"
keys BTab Down Enter
wait_screen "Directory: $work/files/sub"
keys Down Enter
wait_report "file -> shown 1 $work/files/sub/lib.so"
ended exit=0

start cancel file
wait_screen "Pick a file"
keys Escape
wait_report "file -> shown 2 "
ended exit=0

# A program that exits with a dialog open gets its terminal back too.
start quit
wait_screen "Sample"
keys BTab Enter
ended exit=4

# Signals give the terminal back and end the program as they would have.
start interrupt
wait_screen "Sample"
keys C-c
ended exit=130

start terminate
wait_screen "Sample"
kill -TERM "$(cat "$work/pid")"
ended exit=143

# A terminal that cannot place the cursor can show no dialog.
program_env=TERM=dumb
start dumb box
wait_report "kelpo pm: no terminal for the dialog; set KELPO_PM_SCRIPT to run it from a script"
wait_report "box -> 65535"
ended exit=0
program_env=

finish
