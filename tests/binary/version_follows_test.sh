#!/usr/bin/env bash
# Builds a copy of the sources, then raises the project's version in that
# same tree and builds again: the DLL's version resource must follow.
#   version_follows_test.sh SOURCE_DIR PYTHON OUT_DIR
set -euo pipefail
. "$(dirname "$0")/../release/release_helpers.sh"
arguments 3 "SOURCE_DIR PYTHON OUT_DIR" "$@"
source_dir=$1
python=$2
out=$3

rm -rf "$out"
copy_sources "$source_dir" "$out/src"
build() {
  (cd "$out/src" && cmake --preset package -B "$out/build" -DQUORVANE_BUILD_TESTS=OFF \
    -DQUORVANE_BUILD_BENCHMARKS=OFF -DQUORVANE_BUILD_EXAMPLES=OFF) >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; exit 1; }
  cmake --build "$out/build" --target Quorvane >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
}
file_version() {
  "$python" -c 'import sys, pefile
fixed = pefile.PE(sys.argv[1]).VS_FIXEDFILEINFO[0]
print("%d.%d.%d.%d" % (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                       fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF))' "$out/build/Quorvane.dll"
}

build
before=$(file_version)
bumped=$(echo "$before" | awk -F. '{ printf "%d.%d.%d.%d", $1, $2, $3, $4 + 1 }')
sed -i "s/^project(Quorvane VERSION $before /project(Quorvane VERSION $bumped /" "$out/src/CMakeLists.txt"
grep -q "VERSION $bumped " "$out/src/CMakeLists.txt" || fail "could not raise the version in CMakeLists.txt"
build
after=$(file_version)
[ "$after" = "$bumped" ] || fail "raised $before to $bumped, but the rebuilt DLL says $after"
