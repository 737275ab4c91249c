#!/usr/bin/env bash
# The test kit as a user runs it: unzipped into a folder whose path has
# spaces, then run-tests.cmd by Windows' own cmd. It must exit 0 and count
# no failed test case.
#   kit_test.sh WINE_RUN PREFIX KIT_ZIP OUT_DIR
set -euo pipefail
wine_run=$1
prefix=$2
kit_zip=$3
out=$4

rm -rf "$out"
kit="$out/a folder with spaces/kit"
mkdir -p "$kit"
unzip -q "$kit_zip" -d "$kit"
windows_path="Z:$(printf '%s' "$kit/run-tests.cmd" | tr / '\\')"

status=0
"$wine_run" "$prefix" cmd /c "$windows_path" >"$out/run.raw" 2>&1 </dev/null || status=$?
tr -d '\r' <"$out/run.raw" >"$out/run.txt"
cat "$out/run.txt"
[ "$status" -eq 0 ] || { echo "run-tests.cmd exited with $status"; exit 1; }
last=$(tail -n 1 "$out/run.txt")
[[ "$last" =~ ^[1-9][0-9]*\ passed,\ 0\ failed ]] ||
  { echo "run-tests.cmd ended with \"$last\", not a count with 0 failed"; exit 1; }
for results in "$kit"/results/*.xml; do
  [ -s "$results" ] || { echo "empty results: $results"; exit 1; }
done
