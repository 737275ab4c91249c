#!/usr/bin/env bash
# Builds the release from a clean build tree and writes
#   dist/Quorvane-VERSION-win32.zip  and  dist/SHA256SUMS (covering the zip).
#   scripts/package.sh [--sign FILE.pfx]
# --sign signs Quorvane.dll with Authenticode (SHA-256) before it is zipped.
# The certificate's password comes from QUORVANE_SIGN_PASSWORD; an RFC 3161
# time-stamp server may be given in QUORVANE_TIMESTAMP_URL. The version is the
# CMake project's. On any failure nothing is left in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "package.sh: $1" >&2; exit 1; }

certificate=
while [ $# -gt 0 ]; do
  case "$1" in
    --sign)
      [ $# -ge 2 ] || fail "--sign needs a .pfx file"
      certificate=$2
      shift 2
      ;;
    *) fail "unknown argument: $1 (usage: scripts/package.sh [--sign FILE.pfx])" ;;
  esac
done
scripts/install-deps.sh
rm -rf dist/Quorvane-*-win32.zip dist/SHA256SUMS

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -n "$certificate" ]; then
  [ -f "$certificate" ] || fail "no certificate at $certificate"
  [ -n "${QUORVANE_SIGN_PASSWORD+set}" ] || fail "QUORVANE_SIGN_PASSWORD is not set"
  # The password reaches openssl and osslsigncode through a file only we may
  # read, never through their arguments, which other users can see.
  password_file=$scratch/password
  (umask 077 && printf '%s' "$QUORVANE_SIGN_PASSWORD" >"$password_file")
  openssl pkcs12 -in "$certificate" -passin file:"$password_file" -noout >/dev/null 2>&1 ||
    fail "cannot open $certificate: not a PKCS#12 file, or the wrong password"
fi

build=build/package
rm -rf "$build"
mkdir -p build
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVANE_WERROR=ON \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF -DQUORVANE_BUILD_EXAMPLES=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; fail "configuring failed"; }
cmake --build "$build" >"$build.log" 2>&1 || { cat "$build.log" >&2; fail "the build failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ -f "$build/Quorvane.lib" ] || fail "llvm-dlltool made no Quorvane.lib"

stage=$scratch/stage
cmake --install "$build" --prefix "$stage" >/dev/null

if [ -n "$certificate" ]; then
  timestamp=()
  [ -z "${QUORVANE_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$QUORVANE_TIMESTAMP_URL")
  if ! osslsigncode sign -pkcs12 "$certificate" -readpass "$password_file" -h sha256 \
      -n Quorvane "${timestamp[@]}" -in "$stage/bin/Quorvane.dll" -out "$scratch/signed.dll" \
      >"$scratch/sign.log" 2>&1; then
    cat "$scratch/sign.log" >&2
    fail "signing failed: check the certificate and the time-stamp server"
  fi
  mv "$scratch/signed.dll" "$stage/bin/Quorvane.dll"
fi

(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >"$scratch/SHA256SUMS")
mv "$scratch/SHA256SUMS" "$stage/SHA256SUMS"
zip_name=Quorvane-$version-win32.zip
python3 scripts/zip_tree.py "$stage" "$scratch/$zip_name"
(cd "$scratch" && sha256sum "$zip_name" >SHA256SUMS.dist)

mkdir -p dist
mv "$scratch/$zip_name" "dist/$zip_name"
mv "$scratch/SHA256SUMS.dist" dist/SHA256SUMS
echo "wrote dist/$zip_name"
