#!/usr/bin/env bash
# Runs the benchmarks in full: the native benchmark of the hex reader, and
# the registry benchmark of the shipped DLL under Wine (each export against
# its floor, loading against an empty DLL, and the same changes made each
# way a setup author could make them). The alternatives' figures become a
# table, printed here and kept with the run's description in
# build/bench-results/, and the picture bench/alternatives.svg.
#   scripts/bench.sh [ROUNDS] [--calibrate]
# ROUNDS: rounds of the exports against their floors, 505 by default.
# --calibrate times each export against itself instead of its floor, to show
# the method's error.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for preset in bench windows; do
  cmake --preset "$preset" >/dev/null
done
cmake --build --preset bench --target quorvane_hex_bench
cmake --build --preset windows --target quorvane_bench quorvane_bench_installers quorvane_bench_inno_setups

echo "== HexTextToDword against strtoul (native)"
build/bench/bench/quorvane_hex_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo "== the exports under Wine"
results=build/bench-results
mkdir -p "$results"
table=$results/alternatives.tsv
rm -f "$table"
prefix=build/windows/wine/win64
status=0
# The program and a fresh wine server share one core, so their exchanges do
# not wait on moves between cores.
tests/wine/wine_run.sh "$prefix" --stop
core=$(( $(nproc) - 1 ))
taskset -c "$core" tests/wine/wine_run.sh "$prefix" build/windows/quorvane_bench.exe \
  --rounds "${1:-505}" ${2:-} --table "Z:$(pwd | tr / '\\')\\${table//\//\\}" </dev/null |
  tr -d '\r' || status=$?
tests/wine/wine_run.sh "$prefix" --stop
[ "$status" -eq 0 ] || exit "$status"

about="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) cores, \
Debian $(cat /etc/debian_version), $(wine --version), $(date -u +%Y-%m-%d)"
printf '%s\n' "$about" >"$results/about.txt"
python3 bench/alternatives_table.py "$table" >"$results/alternatives.md"
gnuplot -c bench/alternatives.gp "$table" bench/alternatives.svg "$about"
echo "== the alternatives as a table ($about)"
cat "$results/alternatives.md"
echo "The picture: bench/alternatives.svg"
