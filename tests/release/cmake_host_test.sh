#!/usr/bin/env bash
# A CMake host configured against the unpacked release with the MinGW
# toolchain, built, and run under Wine beside the release's Quorvane.dll.
#   cmake_host_test.sh WINE_RUN PREFIX HOST_SOURCE UNPACKED TOOLCHAIN OUT_DIR
set -euo pipefail
. "$(dirname "$0")/../support/check_helpers.sh"
arguments 6 "WINE_RUN PREFIX HOST_SOURCE UNPACKED TOOLCHAIN OUT_DIR" "$@"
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
"$(dirname "$0")/build_host.sh" "$toolchain" "$host_source" "$out/build" \
  -DQuorvane_DIR="$unpacked/lib/cmake/Quorvane"
cmp "$out/build/Quorvane.dll" "$unpacked/bin/Quorvane.dll" ||
  fail "the host's build did not take the release's Quorvane.dll"
# The other way the README gives: the release among the toolchain's roots.
cp "$toolchain" "$out/rooted_toolchain.cmake"
echo "list(APPEND CMAKE_FIND_ROOT_PATH \"$unpacked\")" >>"$out/rooted_toolchain.cmake"
cmake -S "$host_source" -B "$out/rooted" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$out/rooted_toolchain.cmake" \
  >"$out/rooted.log" 2>&1 || { cat "$out/rooted.log"; fail "find_package did not find the release among the toolchain's roots"; }

"$(dirname "$0")/run_host.sh" "$wine_run" "$prefix" "$out/build/release_host.exe" "$out/run.txt"
