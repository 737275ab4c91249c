#!/usr/bin/env bash
# Builds and runs every test: the native tests over the fake registry; the
# same with AddressSanitizer and UndefinedBehaviorSanitizer, with each fuzz
# target run for a bounded number of inputs; then the Windows build, with
# its checks of the DLL, the test hosts under Wine, the release and the test
# kit. Installs what it needs first. Each is one workflow preset, whose test
# step runs as many tests at once as CMakePresets.json says.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in native sanitize windows; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
