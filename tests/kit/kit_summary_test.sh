#!/usr/bin/env bash
# The kit's summary over results folders made here, one for each case: what
# it counts passed, failed and skipped, and its exit code.
#   kit_summary_test.sh WINE_RUN PREFIX KIT_EXE OUT_DIR
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
arguments 4 "WINE_RUN PREFIX KIT_EXE OUT_DIR" "$@"
wine_run=$1
prefix=$2
kit_exe=$3
out=$4
rm -rf "$out"
mkdir -p "$out"

# The test cases of one program's results, as GoogleTest writes them, with
# their counts on the suite: each argument is pass, fail or skip.
results_of() {
  local kind failed=0 skipped=0 cases=""
  for kind in "$@"; do
    case "$kind" in
      pass) cases+='<testcase name="P" status="run" result="completed" time="0"/>'$'\n' ;;
      fail) failed=$((failed + 1))
            cases+='<testcase name="F" status="run" result="completed" time="0">'$'\n'
            cases+='<failure message="skipped nothing" type=""><![CDATA[a skipped step]]></failure>'$'\n'
            cases+='</testcase>'$'\n' ;;
      skip) skipped=$((skipped + 1))
            cases+='<testcase name="S" status="run" result="skipped" time="0">'$'\n'
            cases+='<skipped message="not here"/>'$'\n''</testcase>'$'\n' ;;
    esac
  done
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<testsuites tests="%d" failures="%d" disabled="0" errors="0" time="0" name="AllTests">\n' \
    $# "$failed"
  printf '<testsuite name="S" tests="%d" failures="%d" disabled="0" skipped="%d" errors="0" time="0">\n' \
    $# "$failed" "$skipped"
  printf '%s</testsuite>\n</testsuites>\n' "$cases"
}

# One case: a folder holding TEST-NAME.xml and NAME.exit as SETUP makes them,
# then the summary over the programs PROGRAMS must end with LAST and exit
# with CODE.
#   summary_case CASE "PROGRAMS" LAST CODE SETUP
summary_case() {
  local name=$1 programs=$2 last=$3 code=$4 setup=$5 folder status=0
  folder="$out/$name"
  mkdir -p "$folder"
  (cd "$folder" && eval "$setup")
  # shellcheck disable=SC2086
  "$wine_run" "$prefix" "$kit_exe" summary "Z:$(printf '%s' "$folder" | tr / '\\')" $programs \
    >"$folder.raw" 2>&1 </dev/null || status=$?
  tr -d '\r' <"$folder.raw" >"$folder.txt"
  [ "$(tail -n 1 "$folder.txt")" = "$last" ] ||
    { cat "$folder.txt"; fail "$name: the summary ends with \"$(tail -n 1 "$folder.txt")\", not \"$last\""; }
  [ "$status" -eq "$code" ] || { cat "$folder.txt"; fail "$name: exit code $status, not $code"; }
}

summary_case one_of_each "a" "1 passed, 1 failed, 1 skipped" 1 \
  'results_of pass fail skip >TEST-a.xml; echo 1 >a.exit'
summary_case all_passed "a b" "3 passed, 0 failed, 1 skipped" 0 \
  'results_of pass skip >TEST-a.xml; echo 0 >a.exit; results_of pass pass >TEST-b.xml; echo 0 >b.exit'
summary_case no_results "a b" "1 passed, 1 failed, 0 skipped" 1 \
  'results_of pass >TEST-a.xml; echo 0 >a.exit; echo 3 >b.exit'
summary_case failed_without_a_failure "a" "2 passed, 1 failed, 0 skipped" 1 \
  'results_of pass pass >TEST-a.xml; echo 3 >a.exit'
# An access violation, 0xC0000005, as cmd.exe gives its exit code.
summary_case crashed_after_its_results "a" "2 passed, 1 failed, 0 skipped" 1 \
  'results_of pass pass >TEST-a.xml; echo -1073741819 >a.exit'
echo "every summary counted as it should"
