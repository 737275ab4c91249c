#!/usr/bin/env bash
# The kit on a failing run: one test program that writes no results and one
# check written for cmd.exe that fails, planted in an unzipped kit. Then
# run-tests.cmd must exit 1, its closing line must count both failures, and
# the failed check's XML must hold a failure with the check's output.
#   kit_planted_test.sh WINE_RUN PREFIX KIT_ZIP OUT_DIR
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
[ $# -eq 4 ] || { echo "usage: $(basename "$0") WINE_RUN PREFIX KIT_ZIP OUT_DIR"; exit 2; }
wine_run=$1
prefix=$2
kit_zip=$3
out=$4

unzip_kit "$kit_zip" "$out"
# A program that takes no GoogleTest arguments, so writes no XML and fails.
cp "$kit/quorvane_kit.exe" "$kit/quorvane_wine_concurrency_tests.exe"
printf '@echo off\r\necho planted failure: ^<HKLM^> ^& "quoted"\r\nexit /b 7\r\n' \
  >"$kit/reader_test.cmd"

status=0
run_kit "$wine_run" "$prefix" "$out" || status=$?
[ "$status" -eq 1 ] || fail "run-tests.cmd exited with $status, not 1, on a failing run"
last=$(tail -n 1 "$out/run.txt")
[[ "$last" =~ ^[1-9][0-9]*\ passed,\ 2\ failed,\ [0-9]+\ skipped$ ]] ||
  fail "run-tests.cmd ended with \"$last\", not a count with the 2 planted failures"
grep -q '^quorvane_wine_concurrency_tests: .*1 failed.*(it wrote no results)' "$out/run.txt" ||
  fail "the summary does not count the program that wrote no results as failed"
check_results "$kit/results"
python3 - "$kit/results/reader_test.xml" <<'PY' || fail "the failed check's XML does not hold its failure"
import sys
import xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
failures = root.findall(".//testcase/failure")
assert root.get("failures") == "1", "testsuites failures=%r" % root.get("failures")
assert len(failures) == 1, "%d failure elements" % len(failures)
assert failures[0].get("message") == "exit code 7", failures[0].get("message")
assert 'planted failure: <HKLM> & "quoted"' in (failures[0].text or ""), failures[0].text
PY
