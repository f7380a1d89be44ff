#!/bin/sh
# sqlpeek in a terminal (tmux): the line is edited with the cursor keys and
# earlier lines come back with the Up arrow, instead of going to the driver
# as escape sequences. Runs against Debian's SQLite ODBC driver in a
# private unixODBC configuration.
# Exit status 77 (skipped) when tmux is missing.
#   sqlpeek_tmux_test.sh <sqlpeek> <SQLite ODBC driver>
set -u
program=$1
driver=$2
. "$(dirname "$0")/../support/tmux_session.sh"

odbc_config
cat >"$work/odbcinst.ini" <<INI
[PeekDriver]
Driver=$driver
INI
cat >"$work/odbc.ini" <<INI
[peekdb]
Driver=PeekDriver
Database=$work/peek.db
INI
mkdir "$work/home"
# Under the sanitizers, the SQLite driver's own leaks are not ours (whole
# stacks, so that the suppressions find it).
supp="$(cd "$(dirname "$0")" && pwd)/lsan.supp"
program_env="TERM=xterm HOME=$work/home $odbc_env"
program_env="$program_env ASAN_OPTIONS=fast_unwind_on_malloc=0"
program_env="$program_env LSAN_OPTIONS=suppressions=$supp:print_suppressions=0"

start history peekdb joe
wait_screen "SQL>"
keys -l "create table t (a integer)"
keys Enter
keys -l "insert into t values (41)"
keys Enter
# Up twice brings the create back; edited at both ends it makes another
# table: Ctrl-A goes to the start, Left steps back from the end.
keys Up Up
wait_screen "SQL> create table t (a integer)"
keys Left
keys -l ", b integer"
keys C-a
keys -l "  "
keys C-e
wait_screen "SQL>   create table t (a integer, b integer)"
# Back over "t (a integer, b integer)", 24 characters, for another name.
i=0
while [ "$i" -lt 24 ]; do keys BSpace; i=$((i + 1)); done
keys -l "u (x integer)"
wait_screen "SQL>   create table u (x integer)"
keys Enter
keys -l "insert into u values (7)"
keys Enter
# The insert into t, two lines up, once more: t holds two rows of 41.
keys Up Up Up
wait_screen "SQL> insert into t values (41)"
keys Enter
keys -l "select count(*), sum(a) from t"
keys Enter
wait_screen "--> '2' '82'  <--"
keys -l "select x + 10 from u"
keys Enter
wait_screen "--> '17'  <--"
if on_screen "[A"; then fail "an arrow key reached the screen as an escape sequence"; fi
keys Enter
ended "exit=0"
grep -q "execution error" "$work/err" && fail "a statement failed: $(cat "$work/err")"
finish
