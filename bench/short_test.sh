#!/usr/bin/env bash
# The benchmark's short run, whole: it exits 0, having come to its last
# alternative. No timing is asserted.
#   short_test.sh WINE_RUN PREFIX BENCH_EXE OUT_DIR
set -euo pipefail
. "$(dirname "$0")/../tests/support/check_helpers.sh"
arguments 4 "WINE_RUN PREFIX BENCH_EXE OUT_DIR" "$@"
wine_run=$1 prefix=$2 bench=$3 out=$4

mkdir -p "$out"
status=0
# What it says on stderr is the test's own output.
in_wine "$wine_run" "$prefix" "$bench" --short >"$out/output.txt" || status=$?
cat "$out/output.txt"
grep -qF "the Inno Setup include / the exports from C" "$out/output.txt" ||
  fail "the benchmark did not come to its last alternative"
[ "$status" -eq 0 ] || fail "the benchmark exited with $status after its last alternative"
