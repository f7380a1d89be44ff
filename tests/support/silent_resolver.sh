#!/bin/sh
# silent_resolver.sh COMMAND [ARGS...]
# Runs COMMAND where every host name lookup goes to a name server that
# never answers: in a private user, mount and network namespace whose
# resolv.conf names a UDP socket on loopback that nobody reads. The socket
# is handed to COMMAND, so it lives as long as the command does.
# Exits 77 (skipped) where unprivileged namespaces are not allowed.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "nameserver 127.0.0.1" > "$work/resolv.conf"
if ! unshare -rmn true 2>/dev/null || ! command -v ip >/dev/null; then
  echo "silent_resolver.sh: no unprivileged namespaces (or no ip) here; skipped" >&2
  exit 77
fi
KELPO_SILENT_RESOLVER=1 unshare -rmn sh -c '
  ip link set lo up
  mount --bind "$0/resolv.conf" /etc/resolv.conf
  exec python3 -c "
import os, socket, sys
silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
silent.bind((\"127.0.0.1\", 53))
silent.set_inheritable(True)
os.execvp(sys.argv[1], sys.argv[1:])
" "$@"' "$work" "$@"
