#!/usr/bin/env bash
# A host project that adds Quorvane with add_subdirectory: Quorvane adds no
# test and builds no program of its own, and the host it links runs under
# Wine with the documented results.
#   subproject_test.sh WINE_RUN PREFIX HOST_SOURCE QUORVANE_SOURCE TOOLCHAIN OUT_DIR
set -euo pipefail
. "$(dirname "$0")/../support/check_helpers.sh"
arguments 6 "WINE_RUN PREFIX HOST_SOURCE QUORVANE_SOURCE TOOLCHAIN OUT_DIR" "$@"
wine_run=$1
prefix=$2
host_source=$3
quorvane_source=$4
toolchain=$5
out=$6

rm -rf "$out"
mkdir -p "$out"
"$(dirname "$0")/build_host.sh" "$toolchain" "$host_source" "$out/build" \
  -DQUORVANE_SOURCE_DIR="$quorvane_source"

(cd "$out/build" && ctest -N) >"$out/tests.txt"
grep -q '^Total Tests: 0$' "$out/tests.txt" || { cat "$out/tests.txt"; echo "Quorvane added tests"; exit 1; }
programs=$(cd "$out/build/bin" && ls)
[ "$programs" = "Quorvane.dll
release_host.exe" ] || { echo "built: $programs"; echo "Quorvane built more than itself"; exit 1; }

"$(dirname "$0")/run_host.sh" "$wine_run" "$prefix" "$out/build/bin/release_host.exe" "$out/run.txt"
