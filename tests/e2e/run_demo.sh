#!/usr/bin/env bash
# Runs the demo without a terminal and checks that it ends with status 0 and
# shows an expected text.
#   run_demo.sh BUILD_DIR EXPECTED [DEMO ARGS...]   (statements, if any, on stdin)
set -uo pipefail
build=$1 expected=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
output=$("$here/../../scripts/demo.py" "$build" "$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
  echo "run_demo: the demo ended with status $status" >&2
  exit 1
fi
if ! grep -qF -- "$expected" <<<"$output"; then
  echo "run_demo: the demo's output lacks '$expected'" >&2
  exit 1
fi
