#!/usr/bin/env bash
# The test kit as a user runs it: unzipped into a folder whose path has
# spaces, then run-tests.cmd by Windows' own cmd from an elevated prompt.
# Its report must describe the system it ran on, it must exit 0, count no
# failed test case and the skipped ones this system gives, every XML file it
# wrote must be valid JUnit XML, and its benchmark must have left its
# figures.
#   kit_test.sh WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE OUT_DIR CODE_PAGE VIEWS SKIPPED
# CODE_PAGE is the ANSI code page that the locale (LC_ALL) gives, VIEWS the
# registry views of a 32-bit process in that prefix.
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
arguments 8 "WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE OUT_DIR CODE_PAGE VIEWS SKIPPED" "$@"
wine_run=$1
prefix=$2
kit_zip=$3
elevated=$4
out=$5
code_page=$6
views=$7
skipped=$8

unzip_kit "$kit_zip" "$out"
status=0
run_kit "$wine_run" "$prefix" "$out" "$elevated" || status=$?
report_says "Elevated:" yes
report_says "ANSI code page:" "$code_page"
report_says "Registry views:" "$views"
[ "$status" -eq 0 ] || fail "run-tests.cmd exited with $status"
last=$(tail -n 1 "$out/run.txt")
[[ "$last" =~ ^[1-9][0-9]*\ passed,\ 0\ failed,\ $skipped\ skipped$ ]] ||
  fail "run-tests.cmd ended with \"$last\", not a count with 0 failed and $skipped skipped"
check_results "$kit/results"
python3 - "$kit/results/TEST-benchmark.xml" <<'PY' || fail "the kit's benchmark left no figures"
import sys
import xml.etree.ElementTree as tree
names = {p.get("name") for p in tree.parse(sys.argv[1]).getroot().iter("property")}
for export in ("RegDBSetKeyValue_64 (text)", "RegDeleteValue_64", "RegDBDelKey_64"):
    for figure in (": microseconds per call", ": by hand, with the flush, microseconds per call",
                   ": ratio to by hand"):
        assert export + figure in names, "no property " + export + figure
PY
