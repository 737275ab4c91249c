#!/usr/bin/env bash
# A longer fuzzing run: each target for SECONDS (default 600), starting from
# the seed corpus. New inputs gather in build/sanitize/tests/fuzz/*_found;
# a crash leaves its input beside them, to be made a case in the tests.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

scripts/install-deps.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --target quorvane_hex_fuzzer quorvane_operations_fuzzer

fuzz=build/sanitize/tests/fuzz
for target in hex operations; do
  echo "== quorvane_${target}_fuzzer for ${seconds}s"
  mkdir -p "$fuzz/quorvane_${target}_fuzzer_found"
  "$fuzz/quorvane_${target}_fuzzer" -max_total_time="$seconds" -max_len=512 \
    -artifact_prefix="$fuzz/quorvane_${target}_fuzzer-" \
    "$fuzz/quorvane_${target}_fuzzer_found" "tests/fuzz/corpus/$target"
done
