# What the kit's checks share; sourced, after `set -euo pipefail`.
. "$(dirname "${BASH_SOURCE[0]}")/../support/check_helpers.sh"

# Unzips the kit into OUT_DIR/a folder with spaces/kit, and sets $kit to it.
#   unzip_kit KIT_ZIP OUT_DIR
unzip_kit() {
  rm -rf "$2"
  kit="$2/a folder with spaces/kit"
  mkdir -p "$kit"
  unzip -q "$1" -d "$kit"
}

# Runs the unzipped kit's run-tests.cmd with Windows' cmd from the prompt
# PROMPT_EXE (quorvane_elevated or quorvane_limited), as a user would, its
# output shown and kept in OUT_DIR/run.txt. Gives run-tests.cmd's exit code.
#   run_kit WINE_RUN PREFIX OUT_DIR PROMPT_EXE
run_kit() {
  local windows_path status=0
  windows_path="Z:$(printf '%s' "$kit/run-tests.cmd" | tr / '\\')"
  "$1" "$2" "$4" cmd /c "$windows_path" >"$3/run.raw" 2>&1 </dev/null || status=$?
  tr -d '\r' <"$3/run.raw" >"$3/run.txt"
  cat "$3/run.txt"
  return "$status"
}

# The kit's report, in the run's output, gives LABEL the value VALUE first.
#   report_says LABEL VALUE
report_says() {
  local line
  line=$(grep -m1 -F -- "$1" "$out/run.txt" || true)
  [[ "$line" =~ ^"$1"\ +"$2"( |$) ]] ||
    fail "the kit's report says \"$line\", where this system gives $1 $2"
}

# The kit wrote its results as the common JUnit readers look for them, and
# every XML file in RESULTS_DIR is well-formed and valid JUnit XML.
#   check_results RESULTS_DIR
check_results() {
  local results found=()
  for results in "$1"/*.xml; do
    [[ "$(basename "$results")" == TEST-*.xml ]] || fail "not named TEST-*.xml: $results"
    [ -s "$results" ] || fail "empty results: $results"
    found+=("$results")
  done
  [ ${#found[@]} -gt 0 ] || fail "no results in $1"
  python3 "$(dirname "${BASH_SOURCE[0]}")/junit_check.py" "${found[@]}" ||
    fail "the kit's results are not all valid JUnit XML"
}
