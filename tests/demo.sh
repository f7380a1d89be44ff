#!/usr/bin/env bash
# The demo: a sample mSQL server, the driver registered with unixODBC in a
# private configuration, and the query tool talking to it.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
echo "kelpo demo: will start msqlsrv on a sample database, register libkelpodr2.so"
echo "with unixODBC in a private configuration and run sqlpeek against it."
echo "Built so far: $(ls "$build/lib" "$build/bin" 2>/dev/null | tr '\n' ' ')"
