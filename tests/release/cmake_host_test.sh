#!/usr/bin/env bash
# A CMake host configured against the unpacked release with the MinGW
# toolchain, built, and run under Wine beside the release's Quorvane.dll.
#   cmake_host_test.sh WINE_RUN PREFIX HOST_SOURCE UNPACKED TOOLCHAIN OUT_DIR
set -euo pipefail
wine_run=$1
prefix=$2
host_source=$3
unpacked=$4
toolchain=$5
out=$6

rm -rf "$out"
mkdir -p "$out"
# The toolchain keeps find_package inside the MinGW sysroot; the release is
# named by its package folder, as a host outside that root names it.
cmake -S "$host_source" -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DQuorvane_DIR="$unpacked/lib/cmake/Quorvane" >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out/build" >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
cmp "$out/build/Quorvane.dll" "$unpacked/bin/Quorvane.dll"

"$(dirname "$0")/run_host.sh" "$wine_run" "$prefix" "$out/build/release_host.exe" "$out/run.txt"
echo "the CMake host found the package and got the documented results: 1 passed, 0 failed"
