# Sourced by the tests that run a program in a real terminal (tmux): the
# program alone in a pane, keys sent in, the screen and the program's
# standard error read back. Each step waits for what it needs to see (a
# bounded number of looks), never for a time.
#
# Before sourcing, the test sets
#   program      the program to run (what follows "start <case>" are its
#                arguments)
# and may set, any time before a "start",
#   program_env  assignments for the program's environment
# It gets "$work", a fresh directory removed on exit, and "$failures".
# Exit status 77 (skipped) when tmux is missing.

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed; skipped"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kelpo_tmux.XXXXXX")
socket=
stop() { [ -n "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null; }
trap 'stop; rm -rf "$work"' EXIT
failures=0
program_env=

# odbc_config: a private unixODBC configuration in "$work", its two files
# empty for the test to fill, and "$odbc_env", the assignments that name it
# (for program_env).
odbc_config() {
  : >"$work/odbcinst.ini"
  : >"$work/odbc.ini"
  odbc_env="ODBCSYSINI=$work ODBCINI=$work/odbc.ini"
}

fail() {
  echo "FAIL ($case): $*"
  failures=$((failures + 1))
}

# start <case> [program arguments]: the program alone in a fresh 100 x 30
# pane; when it ends, its exit status and the terminal's icanon mode go to
# "done". The pane's shell catches SIGINT so that it outlives the program
# (which gets the default action back, as a caught signal is reset on exec).
start() {
  case=$1
  shift
  stop
  # A server of its own per case: a server still going away keeps its socket.
  socket="$work/tmux.$case"
  rm -f "$work/err" "$work/done" "$work/pid"
  tmux -S "$socket" -f /dev/null new-session -d -x 100 -y 30 \
    "trap : INT; env -u KELPO_PM_SCRIPT $program_env sh -c 'echo \$\$ >$work/pid; exec $program $*' 2>$work/err;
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
off_screen() { ! on_screen "$1"; }
wait_gone() { look "\"$1\" gone from the screen" off_screen "$1"; }
# ended <exit line>: the program ended so, and the terminal is back in
# canonical mode.
ended() {
  look "the end" test -f "$work/done" || return 1
  grep -qxF -- "$1" "$work/done" || {
    fail "expected $1, got $(head -1 "$work/done")"
    # A sanitizer's report, say, is there.
    sed 's/^/stderr: /' "$work/err" | head -40
  }
  grep -qxF icanon "$work/done" || fail "terminal left without icanon"
}

# finish: the test's exit status from its failures.
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
  echo "all terminal cases passed"
}
