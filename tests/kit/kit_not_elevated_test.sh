#!/usr/bin/env bash
# The kit from a prompt that is not elevated, as a user may first open one:
# run-tests.cmd must say so, exit 2, write nothing below HKEY_LOCAL_MACHINE
# and leave no results folder.
#   kit_not_elevated_test.sh WINE_RUN PREFIX KIT_ZIP LIMITED_EXE OUT_DIR
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
arguments 5 "WINE_RUN PREFIX KIT_ZIP LIMITED_EXE OUT_DIR" "$@"
wine_run=$1
prefix=$2
kit_zip=$3
limited=$4
out=$5

unzip_kit "$kit_zip" "$out"
before=$(quorvane_keys)
status=0
run_kit "$wine_run" "$prefix" "$out" "$limited" || status=$?
report_says "Elevated:" no
[ "$status" -eq 2 ] || fail "run-tests.cmd exited with $status from a prompt that is not elevated, not 2"
grep -q 'This prompt is not elevated' "$out/run.txt" || fail "run-tests.cmd did not say why it stopped"
[ ! -e "$kit/results" ] || fail "run-tests.cmd left a results folder"
after=$(quorvane_keys)
[ "$after" = "$before" ] || fail "run-tests.cmd wrote below HKEY_LOCAL_MACHINE: $after"
