#!/usr/bin/env bash
# scripts/package.sh on two fresh copies of the sources, in two different
# places: the zips must be byte for byte the same, both SHA256SUMS must
# check, and the zip must hold exactly the release's files. One copy's
# dist/ is kept, unpacked, for the tests that use the release.
#   package_test.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source_dir=$1
out=$2

rm -rf "$out/copies" "$out/dist" "$out/unpacked"
for copy in first second-copy; do
  mkdir -p "$out/copies/$copy"
  tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude=./dist -cf - . |
    tar -C "$out/copies/$copy" -xf -
  (cd "$out/copies/$copy" && scripts/package.sh) >"$out/copies/$copy.log" 2>&1 ||
    { cat "$out/copies/$copy.log"; echo "package.sh failed in the $copy copy"; exit 1; }
done

first=$out/copies/first/dist
second=$out/copies/second-copy/dist
zip_name=$(cd "$first" && ls Quorvane-*-win32.zip)
cmp "$first/$zip_name" "$second/$zip_name" || { echo "the two zips differ"; exit 1; }
cmp "$first/SHA256SUMS" "$second/SHA256SUMS"

cp -r "$first" "$out/dist"
(cd "$out/dist" && sha256sum -c SHA256SUMS)
mkdir "$out/unpacked"
(cd "$out/unpacked" && unzip -q "$out/dist/$zip_name" && sha256sum -c --quiet SHA256SUMS)

expected='CHANGELOG.md
LICENSE
README.md
SHA256SUMS
bin/Quorvane.dll
include/quorvane.h
lib/Quorvane.def
lib/Quorvane.lib
lib/cmake/Quorvane/QuorvaneConfig.cmake
lib/cmake/Quorvane/QuorvaneConfigVersion.cmake
lib/libQuorvane.dll.a
nsis/Quorvane.nsh'
found=$(cd "$out/unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
  echo "the zip holds:"; echo "$found"; echo "expected:"; echo "$expected"; exit 1
fi
grep -q 'Copyright (c) 2026 Quorvane Project' "$out/unpacked/LICENSE"
echo "$zip_name: the same from both copies, sums check: 1 passed, 0 failed"
