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

# The keys directly below HKLM\Software and HKCU\Software, in both views,
# whose names the kit's tests give theirs, each with its view; the script
# sets wine_run, prefix and out.
quorvane_keys() {
  local root view
  for root in 'HKLM\Software' 'HKCU\Software'; do
    for view in 64 32; do
      "$wine_run" "$prefix" 'C:\windows\system32\reg.exe' query "$root" /reg:$view \
        >"$out/keys.raw" 2>&1 </dev/null || true
      tr -d '\r' <"$out/keys.raw" | grep -i 'quorvane' | sed "s|\$| (/reg:$view)|" || true
    done
  done
}

# The kit's run left the keys below HKLM\Software and HKCU\Software as
# quorvane_keys found them before it, in BEFORE.
#   keys_as_before BEFORE
keys_as_before() {
  local after
  after=$(quorvane_keys)
  [ "$after" = "$1" ] || fail "run-tests.cmd left the registry otherwise than it found it: before \"$1\", after \"$after\""
}

# The report, and TEST-quorvane_dll.xml in RESULTS_DIR, name DLL as the one
# tested: its version VERSION, its SHA-256, whether SHA256SUMS lists it
# (LISTED: yes or no) and its PE checksum (CHECKSUM: valid or wrong).
#   dll_reported RESULTS_DIR DLL VERSION LISTED CHECKSUM
dll_reported() {
  local hash
  hash=$(sha256sum "$2" | cut -d ' ' -f 1)
  report_says "Quorvane.dll version:" "$3"
  if [ "$4" = yes ]; then
    report_says "Quorvane.dll SHA-256:" "$hash, as the kit's SHA256SUMS lists it"
  else
    report_says "Quorvane.dll SHA-256:" "$hash, NOT as the kit's SHA256SUMS lists it"
  fi
  if [ "$5" = valid ]; then report_says "PE checksum:" valid; else report_says "PE checksum:" WRONG; fi
  python3 "$(dirname "${BASH_SOURCE[0]}")/junit_properties.py" "$1/TEST-quorvane_dll.xml" \
    "Quorvane.dll file version=$3" "Quorvane.dll SHA-256=$hash" \
    "Quorvane.dll listed in SHA256SUMS=$4" "Quorvane.dll PE checksum=$5" ||
    fail "TEST-quorvane_dll.xml does not name the DLL tested"
}

# The run's closing count, "N passed, N failed, N skipped": its last line
# of that form, whatever Wine printed after it.
#   closing_count
closing_count() { grep -E '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' "$out/run.txt" | tail -n 1; }
