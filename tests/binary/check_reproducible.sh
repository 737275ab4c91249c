#!/usr/bin/env bash
# Builds Quorvane.dll again from a copy of the sources in another place and
# compares it byte for byte with the DLL given: a difference means the build
# depends on time or paths.
set -euo pipefail
source_dir=$1
built_dll=$2
build_type=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/src"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/src" -xf -
cmake -S "$scratch/src" -B "$scratch/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$scratch/src/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE="$build_type" -DQUORVANE_BUILD_TESTS=OFF >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 1; }
cmake --build "$scratch/build" --target Quorvane >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log"; exit 1; }

if cmp "$built_dll" "$scratch/build/Quorvane.dll"; then
  echo "identical: $(stat -c %s "$built_dll") bytes"
else
  echo "the second build differs from $built_dll" >&2
  exit 1
fi
