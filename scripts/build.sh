#!/usr/bin/env bash
# Builds Quorvane.dll (build/windows/Quorvane.dll, with its import library
# libQuorvane.dll.a), installing the toolchain and Wine first if they are
# missing, then runs the sample host under Wine to show the DLL at work.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target Quorvane quorvane_sample_host
echo "built $(pwd)/build/windows/Quorvane.dll"

# Wine's server outlives the program, so its output goes to a file, not a pipe.
prefix=build/windows/wine/prefix
output=build/windows/sample_host.out
echo "== the sample host, a 32-bit process under Wine:"
status=0
tests/wine/wine_run.sh "$prefix" build/windows/sample_host.exe >"$output" 2>&1 </dev/null || status=$?
tr -d '\r' <"$output"
tests/wine/wine_run.sh "$prefix" --stop
exit "$status"
