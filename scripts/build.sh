#!/usr/bin/env bash
# Builds Quorvane.dll (build/windows/Quorvane.dll, with its import library
# libQuorvane.dll.a), installing the toolchain first if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target Quorvane
echo "built $(pwd)/build/windows/Quorvane.dll"
