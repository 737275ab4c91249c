#!/usr/bin/env bash
# scripts/package.sh on two fresh copies of the sources, in two different
# places: the zips must be byte for byte the same, both SHA256SUMS must
# check, each zip must hold exactly its files, and the DLL in both must be
# the one the other tests ran. One copy's dist/ is kept, and the release
# unpacked, for the tests that use them.
#   package_test.sh SOURCE_DIR TESTED_DLL OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 3 "SOURCE_DIR TESTED_DLL OUT_DIR" "$@"
source_dir=$1
tested_dll=$2
out=$3

rm -rf "$out/copies" "$out/dist" "$out/unpacked" "$out/kit"
pids=()
share_cores 2
for copy in first second-copy; do
  copy_sources "$source_dir" "$out/copies/$copy"
  package_in "$out/copies/$copy" "$out/copies/$copy.log" &
  pids+=($!)
done
for i in 0 1; do
  wait "${pids[$i]}" || { cat "$out/copies/"*.log; fail "package.sh failed in copy $((i + 1))"; }
done

first=$out/copies/first/dist
second=$out/copies/second-copy/dist
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/copies/first/build/package/CMakeCache.txt")
release_zip=Quorvane-$version-win32.zip
kit_zip=Quorvane-$version-win32-tests.zip
for zip in "$release_zip" "$kit_zip" SHA256SUMS; do
  cmp "$first/$zip" "$second/$zip" || fail "$zip differs between the two copies"
done

cp -r "$first" "$out/dist"
(cd "$out/dist" && sha256sum -c SHA256SUMS)
listed=$(cut -d' ' -f3 "$out/dist/SHA256SUMS" | tr '\n' ' ')
[ "$listed" = "$release_zip $kit_zip " ] || fail "dist/SHA256SUMS lists \"$listed\", not the two zips"

# Unzips ZIP into FOLDER, checks its own sums, and compares its file list,
# leaving out those that match LEFT_OUT.
#   check_zip ZIP FOLDER EXPECTED [LEFT_OUT]
check_zip() {
  local zip=$1 folder=$2 expected=$3 left_out=${4:-^$} found
  mkdir "$folder"
  (cd "$folder" && unzip -q "$out/dist/$zip" && sha256sum -c --quiet SHA256SUMS) ||
    fail "$zip: its SHA256SUMS does not check"
  found=$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | { grep -Ev "$left_out" || true; })
  if [ "$found" != "$expected" ]; then
    printf '%s holds:\n%s\nexpected:\n%s\n' "$zip" "$found" "$expected"
    exit 1
  fi
}
check_zip "$release_zip" "$out/unpacked" 'BUILD-INFO.txt
CHANGELOG.md
LICENSE
README.md
SECURITY.md
SHA256SUMS
bin/Quorvane.dll
include/quorvane.h
lib/Quorvane.def
lib/Quorvane.lib
lib/cmake/Quorvane/QuorvaneConfig.cmake
lib/cmake/Quorvane/QuorvaneConfigVersion.cmake
lib/libQuorvane.dll.a
nsis/Quorvane.nsh'
check_zip "$kit_zip" "$out/kit" 'BUILD-INFO.txt
LICENSE
Quorvane.dll
README.md
SHA256SUMS
notices/gcc-runtime.txt
notices/googletest.txt
notices/mingw-w64.txt
quorvane_bench.exe
quorvane_kit.exe
quorvane_wine_codepage_tests.exe
quorvane_wine_concurrency_tests.exe
quorvane_wine_tests.exe
quorvane_wine_utf8_tests.exe
quorvane_write.exe
reader_test.cmd
run-tests.cmd
sample_host.exe
sample_host_test.cmd' '^(bench|examples|harness|include|platform|tests)/.*\.(c|cpp|h|rc|manifest)$'
# A failure names its source file as GoogleTest saw it; the kit holds each.
for source in $(cd "$out/kit" && strings -a ./*.exe | grep -Eo '^\./(bench|examples|harness|include|platform|tests)/[A-Za-z0-9_./-]+\.(c|cpp|h)$' |
                LC_ALL=C sort -u); do
  [ -f "$out/kit/$source" ] || fail "the kit's programs name $source, which the kit does not hold"
done
rm -rf "$out/kit"

cmp "$out/unpacked/bin/Quorvane.dll" "$tested_dll" || fail "the release's DLL is not the one the tests ran"
unzip -p "$out/dist/$kit_zip" Quorvane.dll | cmp - "$out/unpacked/bin/Quorvane.dll" ||
  fail "the kit's DLL is not the release's"
unzip -p "$out/dist/$kit_zip" run-tests.cmd >"$out/run-tests.cmd"
grep -q $'^@echo off\r$' "$out/run-tests.cmd" || fail "run-tests.cmd lacks Windows line ends"
grep -q 'Copyright (c) 2026 Quorvane Project' "$out/unpacked/LICENSE" ||
  fail "LICENSE lacks the copyright line"
grep -q "^## \[$version\]" "$out/unpacked/CHANGELOG.md" ||
  fail "CHANGELOG.md has no entry for $version"
if grep -q '^## \[Unreleased\]' "$out/unpacked/CHANGELOG.md"; then
  fail "CHANGELOG.md ships an [Unreleased] section: what the zip holds is $version"
fi
[ "$(head -n 1 "$out/unpacked/BUILD-INFO.txt")" = "Quorvane $version" ] ||
  fail "BUILD-INFO.txt does not start with the version"
# Copies without git are no release, and this one is not signed.
development="development build of $version at an unknown commit, not a release"
[ "$(sed -n 2p "$out/unpacked/BUILD-INFO.txt")" = "$development" ] ||
  fail "BUILD-INFO.txt does not call the build what it is: $(sed -n 2p "$out/unpacked/BUILD-INFO.txt")"
grep -qxF "> **A $development.**" "$out/unpacked/README.md" ||
  fail "the zip's README does not call the build what it is"
grep -qx 'signature: none: Quorvane.dll is not signed' "$out/unpacked/BUILD-INFO.txt" ||
  fail "BUILD-INFO.txt does not say the DLL is unsigned"
grep -q 'this build is not signed' "$out/copies/first.log" || fail "package.sh did not say the build is unsigned"

python3 "$(dirname "$0")/readme_table.py" "$out/unpacked" || fail "the zip's README lists its files otherwise"

# The zip's README stands alone: its own title and introduction, nothing of
# the sources' README's machinery, nothing outside the zip.
readme=$out/unpacked/README.md
[ "$(head -n 1 "$readme")" = "# Quorvane" ] || fail "the zip's README does not start with its title"
for outside in '<!--' 'examples/' 'tests/' 'scripts/' 'prefix'; do
  if grep -nF -- "$outside" "$readme"; then fail "the zip's README names \"$outside\""; fi
done
for said in 'under Wine 8.0' 'never run on XP' 'run-tests.cmd' 'SECURITY.md'; do
  grep -qF -- "$said" "$readme" || fail "the zip's README does not say \"$said\""
done
