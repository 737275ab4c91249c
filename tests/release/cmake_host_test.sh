#!/usr/bin/env bash
# A CMake host configured against the unpacked release with the MinGW
# toolchain, built, and run under Wine beside the release's Quorvane.dll.
#   cmake_host_test.sh WINE_RUN PREFIX HOST_SOURCE UNPACKED TOOLCHAIN OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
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

"$(dirname "$0")/run_host.sh" "$wine_run" "$prefix" "$out/build/release_host.exe" "$out/run.txt"
