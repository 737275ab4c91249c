#!/usr/bin/env bash
# Runs the benchmarks in full: the registry benchmark of the shipped DLL
# under Wine (each export against its floor and against reg.exe, loading
# against an empty DLL), and the native benchmark of the hex reader.
#   scripts/bench.sh [ROUNDS] [--calibrate]
# ROUNDS: rounds of the registry benchmark, 505 by default. --calibrate times
# each export against itself instead of its floor, to show the method's error.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for preset in bench windows; do
  cmake --preset "$preset" >/dev/null
done
cmake --build --preset bench --target quorvane_hex_bench
cmake --build --preset windows --target quorvane_bench

echo "== HexTextToDword against strtoul (native)"
build/bench/bench/quorvane_hex_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo "== the exports under Wine"
prefix=build/windows/wine/win64
status=0
# The program and a fresh wine server share one core, so their exchanges do
# not wait on moves between cores.
tests/wine/wine_run.sh "$prefix" --stop
core=$(( $(nproc) - 1 ))
taskset -c "$core" tests/wine/wine_run.sh "$prefix" build/windows/quorvane_bench.exe \
  --rounds "${1:-505}" ${2:-} </dev/null | tr -d '\r' || status=$?
tests/wine/wine_run.sh "$prefix" --stop
exit "$status"
