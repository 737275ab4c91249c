#!/usr/bin/env bash
# Builds and runs every test: the native tests over the fake registry; the
# same with AddressSanitizer and UndefinedBehaviorSanitizer, with each fuzz
# target run for a bounded number of inputs; then the Windows build, with
# its checks of the DLL and the test hosts under Wine. Installs what it
# needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in native sanitize windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  # The Wine programs run one at a time: many at once have now and then
  # crashed Wine 8.0's wineserver, a fault of Wine's and not of the DLL's.
  jobs=$(nproc)
  [ "$preset" = windows ] && jobs=1
  ctest --preset "$preset" -j "$jobs"
done
