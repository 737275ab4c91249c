#!/usr/bin/env bash
# Runs release_host.c, however it was built and linked, under Wine: shows
# its lines, and fails with the number of its checks that failed.
#   run_host.sh WINE_RUN PREFIX HOST_EXE OUTPUT_FILE
set -euo pipefail
. "$(dirname "$0")/../support/check_helpers.sh"
arguments 4 "WINE_RUN PREFIX HOST_EXE OUTPUT_FILE" "$@"
status=0
in_wine "$1" "$2" "$3" >"$4" 2>&1 </dev/null || status=$?
tr -d '\r' <"$4"
[ "$status" -eq 0 ] || { echo "$(basename "$3") failed $status checks"; exit 1; }
