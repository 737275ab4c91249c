#!/usr/bin/env bash
# The test kit as a user runs it: unzipped into a folder whose path has
# spaces, then run-tests.cmd by Windows' own cmd from an elevated prompt.
# Its report must describe the system it ran on and name the DLL it tested,
# it must exit 0, count no failed test case and the skipped ones this
# system gives, leave the registry as it found it, every XML file it wrote
# must be valid JUnit XML, and its benchmark must have left its figures.
#   kit_test.sh WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE OUT_DIR CODE_PAGE VIEWS SKIPPED VERSION
# CODE_PAGE is the ANSI code page that the locale (LC_ALL) gives, VIEWS the
# registry views of a 32-bit process in that prefix, VERSION the project's.
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
arguments 9 "WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE OUT_DIR CODE_PAGE VIEWS SKIPPED VERSION" "$@"
wine_run=$1
prefix=$2
kit_zip=$3
elevated=$4
out=$5
code_page=$6
views=$7
skipped=$8
version=$9

unzip_kit "$kit_zip" "$out"
before=$(quorvane_keys)
status=0
run_kit "$wine_run" "$prefix" "$out" "$elevated" || status=$?
keys_as_before "$before"
report_says "Elevated:" yes
report_says "ANSI code page:" "$code_page"
report_says "Registry views:" "$views"
[ "$status" -eq 0 ] || fail "run-tests.cmd exited with $status"
last=$(closing_count)
[[ "$last" =~ ^[1-9][0-9]*\ passed,\ 0\ failed,\ $skipped\ skipped$ ]] ||
  fail "run-tests.cmd ended with \"$last\", not a count with 0 failed and $skipped skipped"
check_results "$kit/results"
for program in quorvane_dll quorvane_wine_tests quorvane_wine_concurrency_tests \
               quorvane_wine_codepage_tests quorvane_wine_utf8_tests reader_test sample_host_test; do
  grep -Eq "^$program: +[0-9]+ passed" "$out/run.txt" || fail "run-tests.cmd did not run $program"
done
dll_reported "$kit/results" "$kit/Quorvane.dll" "$version" yes valid
figures=()
for export in "RegDBSetKeyValue_64 (text)" RegDeleteValue_64 RegDBDelKey_64; do
  figures+=("$export: microseconds per call" "$export: by hand, with the flush, microseconds per call"
            "$export: ratio to by hand")
done
python3 "$(dirname "$0")/junit_properties.py" "$kit/results/TEST-benchmark.xml" "${figures[@]}" ||
  fail "the kit's benchmark left no figures"
