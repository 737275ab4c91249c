#!/usr/bin/env bash
# Configures a host project with the MinGW toolchain and builds it, in a new
# build folder; shows the logs and fails when either step does.
#   build_host.sh TOOLCHAIN SOURCE BUILD_DIR [CMAKE ARGUMENTS...]
set -euo pipefail
. "$(dirname "$0")/../support/check_helpers.sh"
arguments 3+ "TOOLCHAIN SOURCE BUILD_DIR [CMAKE ARGUMENTS...]" "$@"
toolchain=$1
source=$2
build=$3
shift 3
rm -rf "$build"
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release "$@" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
