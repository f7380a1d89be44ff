#!/bin/sh
# The terminal back end for real: the sample program in a tmux pane, keys
# sent in, the screen and the program's reports read back. Each step waits
# for what it needs to see (a bounded number of looks), never for a time.
# Exit status 77 (skipped) when tmux is missing.
#   terminal_tmux_test.sh <pm_sample>
set -u
sample=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed; skipped"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kelpo_pm_tmux.XXXXXX")
socket=
stop() { [ -n "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null; }
trap 'stop; rm -rf "$work"' EXIT
failures=0
sample_env=  # assignments for the sample's environment

fail() {
  echo "FAIL ($case): $*"
  failures=$((failures + 1))
}

# start <case> [sample arguments]: the sample alone in a fresh 100 x 30 pane;
# when it ends, its exit status and the terminal's icanon mode go to "done".
# The pane's shell catches SIGINT so that it outlives the program (which
# gets the default action back, as a caught signal is reset on exec).
start() {
  case=$1
  shift
  stop
  # A server of its own per case: a server still going away keeps its socket.
  socket="$work/tmux.$case"
  rm -f "$work/err" "$work/done" "$work/pid"
  tmux -S "$socket" -f /dev/null new-session -d -x 100 -y 30 \
    "trap : INT; env -u KELPO_PM_SCRIPT $sample_env sh -c 'echo \$\$ >$work/pid; exec $sample $*' 2>$work/err;
     echo exit=\$? >$work/done.part; stty -a | grep -o -- '-\\?icanon' >>$work/done.part;
     mv $work/done.part $work/done; sleep 600"
}
keys() { tmux -S "$socket" send-keys "$@"; }
screen() { tmux -S "$socket" capture-pane -p 2>/dev/null; }

# look <what> <command...>: retries the command until it succeeds.
look() {
  what=$1
  shift
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      fail "never saw $what"
      screen | grep -v '^ *$'
      return 1
    fi
    sleep 0.05
  done
}
on_screen() { screen | grep -qF -- "$1"; }
reported() { [ -f "$work/err" ] && grep -qxF -- "$1" "$work/err"; }
wait_screen() { look "\"$1\" on the screen" on_screen "$1"; }
wait_report() { look "report \"$1\"" reported "$1"; }
# ended <exit line>: the program ended so, and the terminal is back in
# canonical mode.
ended() {
  look "the end" test -f "$work/done" || return 1
  grep -qxF -- "$1" "$work/done" || fail "expected $1, got $(head -1 "$work/done")"
  grep -qxF icanon "$work/done" || fail "terminal left without icanon"
}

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
sample_env=TERM=dumb
start dumb box
wait_report "kelpo pm: no terminal for the dialog; set KELPO_PM_SCRIPT to run it from a script"
wait_report "box -> 65535"
ended exit=0
sample_env=

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all terminal cases passed"
