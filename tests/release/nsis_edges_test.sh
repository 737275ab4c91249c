#!/usr/bin/env bash
# The release's NSIS include where a setup meets its edges, in an installer
# run silently under Wine: every macro gives "error", writes nothing and
# keeps the stack while the DLL cannot be loaded, and works once it can; the
# DLL is loaded once, and the buffers of long texts are freed; and the
# macros work in an uninstaller's section. Both in a Unicode installer
# and in an ANSI one.
#   nsis_edges_test.sh WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 5 "WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR" "$@"
wine_run=$1
prefix=$2
include=$3
dll=$4
out=$5
key='HKLM\Software\Quorvane Edges'

rm -rf "$out"
mkdir -p "$out"
delete_in_both_views "$key"

# Runs PROGRAM with ARGUMENTS, and requires the file RESULTS it writes to
# hold EXPECTED.
#   expect_results PROGRAM RESULTS EXPECTED [ARGUMENTS...]
expect_results() {
  local program=$1 results=$2 expected=$3
  shift 3
  "$wine_run" "$prefix" "$out/$program" "$@" >"$out/run.txt" 2>&1 </dev/null ||
    { cat "$out/run.txt"; fail "$program failed"; }
  [ -f "$out/$results" ] || fail "$program wrote no $results"
  tr -d '\r' <"$out/$results" >"$out/$results.lines"
  [ "$(cat "$out/$results.lines")" = "$expected" ] ||
    { diff <(echo "$expected") "$out/$results.lines"; fail "$program: unexpected results"; }
}

for build in unicode ansi; do
  defines=()
  [ "$build" = ansi ] && defines=(-DANSI)
  rm -f "$out"/edges*
  makensis -V2 -WX -X"!addincludedir $include" -DQUORVANE_DLL_SOURCE="$dll" "${defines[@]}" \
    -DOUTFILE="$out/edges.exe" "$(dirname "$0")/edges/edges.nsi" >"$out/makensis.log" 2>&1 ||
    { cat "$out/makensis.log"; fail "makensis failed ($build)"; }

  expect_results edges.exe edges.txt 'missing: set error
missing: number error
missing: delete value error
missing: delete key error
loaded: set 0
long texts: set 0, memory kept
loaded once
stack as found' /S
  reg query "$key" /v Text /reg:64 || fail "the set after the DLL was found wrote nothing ($build)"
  if reg query "$key" /v Number /reg:64; then fail "a call without its DLL wrote a value ($build)"; fi

  # _?= runs the uninstaller where it is, and waits for it; Wine's Z: is /.
  expect_results edges_uninstall.exe edges_uninstall.txt 'uninstall: delete value 0
uninstall: delete key 0
uninstall: delete key again -1
stack as found' /S "_?=Z:${out//\//\\}"
  if reg query "$key" /reg:64; then fail "the uninstaller left the key ($build)"; fi
done
