#!/usr/bin/env bash
# The demo: a sample mSQL server, the driver registered with unixODBC in a
# private configuration, and the query tool talking to it.
#
#   tests/demo.sh BUILD_DIR [--msql1]      (./kelpo demo [--msql1] runs it with build/)
#
# With a terminal on standard input the query tool is interactive; otherwise
# it runs the statements given on standard input, or a built-in sample
# session when there are none. --msql1 serves the 1.x protocol and uses the
# 1.x driver.
#
# Everything lives in a temporary directory that is removed at the end;
# nothing under /etc or $HOME is read or written. The server is stopped on
# every way out.
set -euo pipefail
build=$(cd "${1:?usage: demo.sh BUILD_DIR [--msql1]}" && pwd)
protocol=2
case "${2:-}" in
  "") ;;
  --msql1) protocol=1 ;;
  *) echo "usage: demo.sh BUILD_DIR [--msql1]" >&2; exit 2 ;;
esac

server_bin=$build/bin/msqlsrv
driver_lib=$build/lib/libkelpodr$protocol.so
odbcinst_template=$build/odbcinst.ini
sqlpeek_bin=$build/bin/sqlpeek
driver_name="Kelpo mSQL $protocol.x"  # the section in odbcinst.ini
database=sample
user=demo
dsn="$database@localhost"             # database "@" host (a host with dots would need a user part)

say() { printf 'demo: %s\n' "$*"; }
die() { printf 'demo: %s\n' "$*" >&2; exit 1; }

for f in "$server_bin" "$driver_lib" "$odbcinst_template"; do
  [ -e "$f" ] || die "$f is missing; build first (./kelpo build)"
done
command -v isql >/dev/null && command -v odbcinst >/dev/null \
  || die "unixODBC's isql and odbcinst are needed (Debian: unixodbc, odbcinst)"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelpo-demo.XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the server -------------------------------------------------------------
mkdir "$work/data" "$work/odbc" "$work/home"
"$server_bin" --data-dir "$work/data" --port 0 --protocol "$protocol" --admin "$user" \
  >"$work/msqlsrv.out" 2>"$work/msqlsrv.log" &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^msqlsrv: listening on .*:\([0-9][0-9]*\) (protocol level .*/\1/p' \
         "$work/msqlsrv.out")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/msqlsrv.log" >&2; die "msqlsrv did not start"; }
  sleep 0.1
done
[ -n "$port" ] || die "msqlsrv did not report its port"
say "$(head -n1 "$work/msqlsrv.out")"

# A database is created with the protocol's own request: a packet is a
# 32-bit little-endian length and the text.
msql_send() {
  local n=${#1}
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((n & 255)) $((n >> 8 & 255)) \
           $((n >> 16 & 255)) $((n >> 24 & 255)))" >&3
  printf '%s' "$1" >&3
}
msql_receive() {
  local n
  n=$(dd bs=1 count=4 status=none <&3 | od -An -tu4 | tr -d ' ')
  [ -n "$n" ] || die "msqlsrv closed the connection"
  dd bs=1 count="$n" status=none <&3
}
is_error() { case $1 in -1:*|-1) return 0 ;; *) return 1 ;; esac; }
exec 3<>"/dev/tcp/127.0.0.1/$port"
msql_receive >/dev/null                       # greeting
msql_send $'x_'"$user"$'\n'
reply=$(msql_receive); is_error "$reply" && die "login refused: ${reply#*:}"
msql_send $'7:'"$database"$'\n'               # create the database
reply=$(msql_receive); is_error "$reply" && die "creating $database failed: ${reply#*:}"
msql_send $'1:\n'
exec 3>&-
say "created database '$database'"

# --- the driver, registered in a private unixODBC configuration -----------
export HOME=$work/home ODBCSYSINI=$work/odbc ODBCINI=$work/odbc/odbc.ini
# The 2.x client takes the server port from msql.conf, the 1.x client from
# MSQL_TCP_PORT.
export KELPO_MSQL_CONF=$work/msql.conf MSQL_TCP_PORT=$port
printf '[general]\ntcp_port=%s\n' "$port" >"$KELPO_MSQL_CONF"
odbcinst -i -d -f "$odbcinst_template" >/dev/null
cat >"$ODBCINI" <<INI
[$dsn]
Driver = $driver_name
Description = Kelpo demo database
INI
say "registered '$driver_name' ($driver_lib) and data source '$dsn' in $ODBCSYSINI"

# --- sample data ---------------------------------------------------------
load_log=$work/load.log
if ! isql "$dsn" "$user" -b -v >"$load_log" 2>&1 <<'SQL'
CREATE TABLE dept (id INT NOT NULL, name CHAR(20) NOT NULL)
CREATE TABLE staff (id INT NOT NULL, name CHAR(30) NOT NULL, dept INT, salary REAL, phone CHAR(12))
INSERT INTO dept VALUES (1, 'Engineering')
INSERT INTO dept VALUES (2, 'Sales')
INSERT INTO staff VALUES (1, 'Ada Lovelace', 1, 5200.5, '555-0101')
INSERT INTO staff VALUES (2, 'Charles Babbage', 1, 4800, NULL)
INSERT INTO staff VALUES (3, 'Grace Hopper', 2, NULL, '555-0103')
INSERT INTO staff VALUES (4, 'Alan Turing', NULL, 5100.25, NULL)
SQL
then
  cat "$load_log" >&2; die "loading the sample data failed"
fi
grep -q ERROR "$load_log" && { cat "$load_log" >&2; die "loading the sample data failed"; }
say "loaded tables dept and staff (some values are NULL)"

# --- the query tool --------------------------------------------------------
queries=(
  "SELECT id, name, dept, salary, phone FROM staff ORDER BY id"
  "SELECT staff.name, dept.name FROM staff, dept WHERE staff.dept = dept.id ORDER BY staff.name"
  "SELECT name, salary FROM staff WHERE salary > 5000 ORDER BY salary"
)

# Statements piped in run instead of the sample session; a terminal gets the
# query tool itself.
given=()
if [ ! -t 0 ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && given+=("$line")
  done
fi

run_sqlpeek() {
  if [ -t 0 ]; then
    say "sqlpeek on '$dsn': one SQL statement per line, an empty line ends. Try:"
    printf '  %s\n' "${queries[@]}"
    "$sqlpeek_bin" "$dsn" "$user"
  elif [ ${#given[@]} -gt 0 ]; then
    printf '%s\n' "${given[@]}" "" | "$sqlpeek_bin" "$dsn" "$user"
  else
    printf '%s\n' "${queries[@]}" "" | "$sqlpeek_bin" "$dsn" "$user"
  fi
}

run_isql() {
  say "sqlpeek is not built; showing the queries with unixODBC's isql"
  if [ -t 0 ]; then
    isql "$dsn" "$user" -v
    return
  fi
  local q
  [ ${#given[@]} -gt 0 ] && queries=("${given[@]}")
  for q in "${queries[@]}"; do
    printf '\nSQL> %s\n' "$q"
    printf '%s\n' "$q" | isql "$dsn" "$user" -b -v
  done
}

if [ -x "$sqlpeek_bin" ]; then run_sqlpeek; else run_isql; fi
say "stopping msqlsrv"
