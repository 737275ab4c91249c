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
  # The Wine programs run one at a time. When many ran at once, Wine 8.0's
  # wineserver now and then crashed (a fault of Wine's: no Windows program
  # should be able to cause it), and the test it hit waited until its
  # timeout. The crashes stopped once the tests counted their handles by
  # probing their own handle values instead of walking the system-wide
  # handle table; running one at a time stays as a precaution, and the
  # many-thread test, the heaviest load, is marked to run alone besides.
  jobs=$(nproc)
  [ "$preset" = windows ] && jobs=1
  ctest --preset "$preset" -j "$jobs"
done
