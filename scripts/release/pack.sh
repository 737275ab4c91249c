#!/usr/bin/env bash
# The release and the test kit of a build, zipped as scripts/package.sh
# ships them:
#   DIST/Quorvane-VERSION-win32.zip        the release
#   DIST/Quorvane-VERSION-win32-tests.zip  the test kit, with the same DLL
#   DIST/SHA256SUMS                        covering both zips
# Each zip unpacks into a folder of its own name, which holds all of it and
# a SHA256SUMS of its files.
#
#   scripts/release/pack.sh BUILD_DIR DIST_DIR [ZIPS_DIR]
#
# Run so, it packs BUILD_DIR, a build of the package or windows preset,
# unsigned, as the tests do with their own build; with ZIPS_DIR, a zip of
# the same files as one zipped before is copied from there
# (scripts/zip_tree.py). scripts/package.sh sources it, and packs its fresh
# build, signed if it was asked to.
set -euo pipefail

# FOLDER's SHA256SUMS, of the files named, or of all its own files, as
# they are now.
write_sums() {
  local folder=$1
  shift
  (cd "$folder" && if [ $# -gt 0 ]; then sha256sum "$@"; else
     find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum; fi) >"$scratch/sums"
  mv "$scratch/sums" "$folder/SHA256SUMS"
}

# pack BUILD_DIR DIST_DIR [ZIPS_DIR]: the zips and their sums moved into
# DIST_DIR only once all are written.
pack() {
  local build=$1 dist=$2 reused=${3:-} version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  [ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
  [ -f "$build/Quorvane.lib" ] || fail "llvm-dlltool made no Quorvane.lib"

  local release_name=Quorvane-$version-win32
  local kit_name=$release_name-tests packed=$scratch/packed
  local stage=$scratch/release/$release_name kit=$scratch/kit/$kit_name
  cmake --install "$build" --prefix "$stage" >/dev/null
  cmake --install "$build" --prefix "$kit" --component kit >/dev/null
  write_build_info "$version" "$stage" "$kit"
  [ -z "$signing" ] || sign_release "$stage/bin/Quorvane.dll"
  # The kit tests the very file that ships.
  cp "$stage/bin/Quorvane.dll" "$kit/Quorvane.dll"
  write_sums "$stage"
  write_sums "$kit"
  local release_zip=$release_name.zip kit_zip=$kit_name.zip
  mkdir "$packed"
  python3 scripts/zip_tree.py "$scratch/release" "$packed/$release_zip" ${reused:+"$reused"}
  python3 scripts/zip_tree.py "$scratch/kit" "$packed/$kit_zip" ${reused:+"$reused"}
  write_sums "$packed" "$release_zip" "$kit_zip"

  mkdir -p "$dist"
  mv "$packed/$release_zip" "$packed/$kit_zip" "$packed/SHA256SUMS" "$dist/"
  echo "wrote $dist/$release_zip and $dist/$kit_zip"
}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/build_info.sh"
source "$here/sign.sh"

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  [ $# -eq 2 ] || [ $# -eq 3 ] ||
    { echo "usage: scripts/release/pack.sh BUILD_DIR DIST_DIR [ZIPS_DIR]" >&2; exit 2; }
  build=$(realpath "$1")
  dist=$(realpath -m "$2")
  reused=${3:+$(realpath -m "$3")}
  cd "$here/../.."
  fail() { echo "pack.sh: $1" >&2; exit 1; }
  signing=
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  pack "$build" "$dist" "$reused"
fi
