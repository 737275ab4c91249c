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

prefix=build/windows/wine/win64
echo "== the sample host, a 32-bit process under Wine:"
status=0
tests/wine/wine_run.sh "$prefix" build/windows/sample_host.exe </dev/null | tr -d '\r' || status=$?
tests/wine/wine_run.sh "$prefix" --stop
exit "$status"
