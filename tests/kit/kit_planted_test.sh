#!/usr/bin/env bash
# The kit on a failing run, planted in an unzipped kit: a test program that
# fails with bytes in its message that are not UTF-8, one that writes no
# results (with an earlier run's results in place), one whose results show
# no failure and that exits with 3, a check written for cmd.exe that fails
# with control characters XML cannot hold in its output, and a Quorvane.dll with
# one byte changed where its code does not reach. Then run-tests.cmd must
# exit 1, its closing line must count the five failures, its report must
# tell the changed DLL apart, every XML file must still be valid JUnit XML,
# each failure must hold what failed, and the registry must be as the kit
# found it.
#   kit_planted_test.sh WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE PLANTED_EXE EXIT_EXE OUT_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
arguments 8 "WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE PLANTED_EXE EXIT_EXE OUT_DIR VERSION" "$@"
wine_run=$1
prefix=$2
kit_zip=$3
elevated=$4
planted=$5
exits=$6
out=$7
version=$8

unzip_kit "$kit_zip" "$out"
cp "$planted" "$kit/quorvane_wine_concurrency_tests.exe"
# A program whose results show no failure, and which exits with 3.
cp "$exits" "$kit/quorvane_wine_codepage_tests.exe"
# A program that takes no GoogleTest arguments, so writes no XML and fails.
cp "$kit/quorvane_kit.exe" "$kit/quorvane_wine_utf8_tests.exe"
printf '@echo off\r\necho planted failure: ^<HKLM^> ^& "quoted", an escape \x1b and a \x01\r\nexit /b 7\r\n' \
  >"$kit/reader_test.cmd"
# The file's last byte is padding of its last section: the DLL still works.
size=$(stat -c %s "$kit/Quorvane.dll")
printf '\x5a' | dd of="$kit/Quorvane.dll" bs=1 seek=$((size - 1)) conv=notrunc status=none

# Results of an earlier run, which this run must not report: the program
# planted to write none would otherwise pass with them.
mkdir -p "$kit/results"
printf '<testsuites tests="1" failures="0"><testsuite name="S" tests="1" failures="0"><testcase name="P"/></testsuite></testsuites>\n' \
  >"$kit/results/TEST-quorvane_wine_utf8_tests.xml"
echo 0 >"$kit/results/quorvane_wine_utf8_tests.exit"

before=$(quorvane_keys)
status=0
run_kit "$wine_run" "$prefix" "$out" "$elevated" || status=$?
keys_as_before "$before"
[ "$status" -eq 1 ] || fail "run-tests.cmd exited with $status, not 1, on a failing run"
last=$(closing_count)
[[ "$last" =~ ^[1-9][0-9]*\ passed,\ 5\ failed,\ [0-9]+\ skipped$ ]] ||
  fail "run-tests.cmd ended with \"$last\", not a count with the 5 planted failures"
grep -q '^quorvane_wine_codepage_tests: .*1 failed.*(it failed, yet its results show no failure)' "$out/run.txt" ||
  fail "the summary does not count the program that exited with 3 as failed"
dll_reported "$kit/results" "$kit/Quorvane.dll" "$version" no wrong
grep -q '^quorvane_wine_utf8_tests: .*1 failed.*(it wrote no results)' "$out/run.txt" ||
  fail "the summary does not count the program that wrote no results as failed"
check_results "$kit/results"
# The check of the results fails on results that are not XML at all.
printf '<testsuites><testsuite name="cut off">' >"$out/TEST-cut.xml"
if python3 "$(dirname "$0")/junit_check.py" "$out/TEST-cut.xml" >"$out/cut.txt"; then
  fail "the XML check passed a file that is not well-formed"
fi
python3 "$(dirname "$0")/failures_kept.py" "$kit/results" ||
  fail "a failure's XML does not hold what failed"
