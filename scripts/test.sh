#!/usr/bin/env bash
# Builds and runs every test: the native tests over the fake registry; the
# same with AddressSanitizer and UndefinedBehaviorSanitizer, with each fuzz
# target run for a bounded number of inputs; and the Windows build, with
# its checks of the DLL, the test hosts under Wine, the release and the test
# kit. Installs what it needs first. Each is one workflow preset, whose test
# step runs as many tests at once as CMakePresets.json says.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# run PRESET [LAUNCHER...]: the preset's workflow, started through LAUNCHER.
run() {
  echo "== $1"
  "${@:2}" cmake --workflow --preset "$1"
}

# The three builds share nothing, and the Wine tests leave most cores
# waiting, so all three run at once. Each one's output goes to a file and
# is shown whole, in this order, when it is done.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# The builds' objects go into a cache in the tree, from which the tests
# that build the release again, and the table's copies, take theirs; the
# tests whose claim is a build from nothing do without it
# (tests/release/CMakeLists.txt).
cached=(python3 tests/support/compiler_cache.py .)
run native "${cached[@]}" >"$logs/native" 2>&1 &
native=$!
run sanitize "${cached[@]}" >"$logs/sanitize" 2>&1 &
sanitize=$!
run windows "${cached[@]}" >"$logs/windows" 2>&1 &
windows=$!
status=0
for build in native sanitize windows; do
  wait "${!build}" || status=1
  cat "$logs/$build"
done
exit "$status"
