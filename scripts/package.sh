#!/usr/bin/env bash
# Builds the release from a clean build tree and writes
#   dist/Quorvane-VERSION-win32.zip        the release
#   dist/Quorvane-VERSION-win32-tests.zip  the test kit, with the same DLL
#   dist/SHA256SUMS                        covering both zips
# Each zip holds BUILD-INFO.txt: the version, whether this is the release
# (the commit the tag vVERSION names) or a development build, the commit
# and commit date the sources are, and whether the DLL is signed.
#
#   scripts/package.sh [--sign FILE.pfx | --sign-pkcs11 KEY_URI CERT_FILE]
#
# Either option signs Quorvane.dll with Authenticode (SHA-256) before it is
# zipped:
#   --sign FILE.pfx      a key and certificate in a PKCS#12 file, whose
#                        password is in QUORVANE_SIGN_PASSWORD;
#   --sign-pkcs11 KEY_URI CERT_FILE
#                        a key held in a hardware module or token: KEY_URI is
#                        its RFC 7512 pkcs11: URI, CERT_FILE the certificate
#                        chain in PEM, QUORVANE_PKCS11_MODULE the module's
#                        PKCS#11 library, and QUORVANE_SIGN_PIN its PIN.
# A password or PIN reaches the tools in a file only we may read: never on
# a command line, never printed. QUORVANE_TIMESTAMP_URL may name an RFC 3161
# time-stamp server. The version is the CMake project's. On any failure
# nothing is left in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "package.sh: $1" >&2; exit 1; }
usage='usage: scripts/package.sh [--sign FILE.pfx | --sign-pkcs11 KEY_URI CERT_FILE]'

signing=
certificate=
key_uri=
while [ $# -gt 0 ]; do
  [ -z "$signing" ] || fail "sign one way only ($usage)"
  case "$1" in
    --sign)
      [ $# -ge 2 ] || fail "--sign needs a .pfx file"
      signing=pkcs12
      certificate=$2
      shift 2
      ;;
    --sign-pkcs11)
      [ $# -ge 3 ] || fail "--sign-pkcs11 needs a key URI and a certificate file"
      signing=pkcs11
      key_uri=$2
      certificate=$3
      shift 3
      ;;
    *) fail "unknown argument: $1 ($usage)" ;;
  esac
done
# The password or PIN leaves the environment, which every tool of the build
# would inherit, before any other program runs; it reaches the tools in a
# file only we may read, as other users can read a process's arguments.
secret_name=
case "$signing" in
  pkcs12) secret_name=QUORVANE_SIGN_PASSWORD ;;
  pkcs11) secret_name=QUORVANE_SIGN_PIN ;;
esac
secret_given=no
secret=
if [ -n "$secret_name" ] && [ -n "${!secret_name+set}" ]; then
  secret_given=yes
  secret=${!secret_name}
fi
unset QUORVANE_SIGN_PASSWORD QUORVANE_SIGN_PIN

# A run that fails leaves no package, not even the last one.
rm -rf dist/Quorvane-*-win32.zip dist/Quorvane-*-win32-tests.zip dist/SHA256SUMS
[ -z "$secret_name" ] || [ "$secret_given" = yes ] || fail "$secret_name is not set"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
secret_file=$scratch/secret
(umask 077 && printf '%s' "$secret" >"$secret_file")
secret=

scripts/install-deps.sh --no-validator

case "$signing" in
  pkcs12)
    [ -f "$certificate" ] || fail "no certificate at $certificate"
    openssl pkcs12 -in "$certificate" -passin file:"$secret_file" -noout >/dev/null 2>&1 ||
      fail "cannot open $certificate: not a PKCS#12 file, or the wrong password"
    sign_with=(-pkcs12 "$certificate")
    ;;
  pkcs11)
    [[ "$key_uri" == pkcs11:* ]] || fail "the key must be named by a pkcs11: URI, not $key_uri"
    # Attribute names may be percent-encoded and in any case.
    plain_uri=$(printf '%b' "${key_uri//%/\\x}" | tr '[:upper:]' '[:lower:]')
    [[ "$plain_uri" != *pin-value* && "$plain_uri" != *pin-source* ]] ||
      fail "the key URI must not carry the PIN: give it in QUORVANE_SIGN_PIN"
    [ -f "$certificate" ] || fail "no certificate at $certificate"
    grep -q -- '-----BEGIN CERTIFICATE-----' "$certificate" ||
      fail "$certificate holds no PEM certificate"
    [ -n "${QUORVANE_PKCS11_MODULE:-}" ] ||
      fail "QUORVANE_PKCS11_MODULE is not set: it names the module's PKCS#11 library"
    [ -f "$QUORVANE_PKCS11_MODULE" ] || fail "no PKCS#11 module at $QUORVANE_PKCS11_MODULE"
    engines=$(openssl version -e | sed -n 's/^ENGINESDIR: "\(.*\)"$/\1/p')
    [ -f "$engines/pkcs11.so" ] ||
      fail "no PKCS#11 engine for openssl in $engines (Debian: libengine-pkcs11-openssl)"
    # One signature made with the key now, before the build, so that a wrong
    # PIN or key is refused at once.
    cat >"$scratch/openssl.cnf" <<CONF
openssl_conf = quorvane
[quorvane]
engines = quorvane_engines
[quorvane_engines]
pkcs11 = quorvane_pkcs11
[quorvane_pkcs11]
engine_id = pkcs11
dynamic_path = $engines/pkcs11.so
MODULE_PATH = $QUORVANE_PKCS11_MODULE
init = 0
CONF
    printf 'Quorvane' | openssl dgst -sha256 -binary >"$scratch/probe"
    # The shell around openssl reports a crash into the log too.
    OPENSSL_CONF="$scratch/openssl.cnf" sh -c 'openssl pkeyutl -engine pkcs11 -keyform engine \
        -inkey "$0" -passin file:"$1" -sign -in "$2" -out "$2.sig"; exit $?' \
        "$key_uri" "$secret_file" "$scratch/probe" >"$scratch/probe.log" 2>&1 </dev/null ||
      fail "the token refused to sign with $key_uri: check the URI, QUORVANE_PKCS11_MODULE and QUORVANE_SIGN_PIN"
    sign_with=(-pkcs11engine "$engines/pkcs11.so" -pkcs11module "$QUORVANE_PKCS11_MODULE"
               -certs "$certificate" -key "$key_uri")
    ;;
esac
timestamp=()
if [ -n "$signing" ]; then
  if [ -n "${QUORVANE_TIMESTAMP_URL:-}" ]; then
    timestamp=(-ts "$QUORVANE_TIMESTAMP_URL")
  else
    echo "package.sh: warning: QUORVANE_TIMESTAMP_URL is not set, so the signature has no" \
         "time-stamp and stops being valid when the certificate expires" >&2
  fi
fi

# The release's build, with the test programs and the benchmark that make
# the kit.
build=build/package
rm -rf "$build"
mkdir -p build
cmake --preset package >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; fail "configuring failed"; }
cmake --build "$build" >"$build.log" 2>&1 || { cat "$build.log" >&2; fail "the build failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ -f "$build/Quorvane.lib" ] || fail "llvm-dlltool made no Quorvane.lib"

stage=$scratch/stage
kit=$scratch/kit
cmake --install "$build" --prefix "$stage" >/dev/null
cmake --install "$build" --prefix "$kit" --component kit >/dev/null

# What the sources are: the commit that git archive wrote into
# release/BUILD-INFO.txt, or, in a clone, the one git gives; nothing of the
# machine or the time of the build, so that both give the same zips. A
# build of the commit that the tag vVERSION names, with nothing changed, is
# that release, dated with its commit's date; any other build is a
# development build, and says so.
template=$(cat release/BUILD-INFO.txt)
commit=unknown
commit_date=
refs=
changed=no
if [[ "$template" != *'$Format:'* ]]; then
  commit=$(sed -n 's/^commit: //p' <<<"$template")
  commit_date=$(sed -n 's/^commit date: //p' <<<"$template")
  refs=$(sed -n 's/^refs: //p' <<<"$template")
else
  # A clone made by another user (a CI container's checkout) is still ours.
  git() { command git -c safe.directory="$PWD" "$@"; }
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    commit=$(git rev-parse HEAD)
    commit_date=$(git log -1 --format=%cI)
    refs=$(git tag --points-at HEAD | sed 's/^/tag: /' | paste -s -d , - | sed 's/,/, /g')
    [ -z "$(git status --porcelain)" ] || changed=yes
  fi
fi
tag=v$version
if [ "$commit" != unknown ] && [ "$changed" = no ] && [[ ", $refs, " == *", tag: $tag, "* ]]; then
  release_date=${commit_date%%T*}
  kind="release: $tag of $release_date"
else
  release_date=
  at=${commit:0:12}
  [ "$commit" != unknown ] || at="an unknown commit"
  kind="development build of $version at $at, not a release"
fi
if [ -n "$signing" ]; then
  signature="Authenticode, SHA-256, with a key in a $([ "$signing" = pkcs12 ] && echo PKCS#12 file || echo PKCS#11 token)"
else
  signature="none: Quorvane.dll is not signed"
  echo "package.sh: this build is not signed (--sign or --sign-pkcs11 signs it)"
fi
{
  printf 'Quorvane %s\n%s\n' "$version" "$kind"
  if [ "$commit" = unknown ]; then
    echo "commit: unknown (built from sources that are neither a git clone nor a git archive)"
  else
    printf 'commit: %s\ncommit date: %s\n' "$commit" "$commit_date"
  fi
  [ "$changed" = no ] || echo "changes not committed: yes"
  echo "signature: $signature"
} >"$stage/BUILD-INFO.txt"
cp "$stage/BUILD-INFO.txt" "$kit/BUILD-INFO.txt"
# The release's own papers say which build it is: a development build's
# README opens with it; a release's CHANGELOG entry gets its date.
if [ -z "$release_date" ]; then
  { head -n 1 "$stage/README.md"
    printf '\n> **A %s.**\n' "$kind"
    tail -n +2 "$stage/README.md"; } >"$scratch/README.md"
  mv "$scratch/README.md" "$stage/README.md"
else
  sed -i -e "s/^## \[$version\]\$/## [$version] - $release_date/" \
         -e '/^Not yet released: the entry is dated when the release is tagged\.$/,+1d' \
         "$stage/CHANGELOG.md"
  grep -q "^## \[$version\] - $release_date\$" "$stage/CHANGELOG.md" ||
    fail "CHANGELOG.md has no entry ## [$version] to date"
fi

# The release's DLL signed in place.
sign_release() {
  if ! osslsigncode sign "${sign_with[@]}" -readpass "$secret_file" -h sha256 -n Quorvane \
      "${timestamp[@]}" -in "$stage/bin/Quorvane.dll" -out "$scratch/signed.dll" \
      >"$scratch/sign.log" 2>&1; then
    cat "$scratch/sign.log" >&2
    fail "signing failed: check the key, its password or PIN, the certificate and the time-stamp server"
  fi
  mv "$scratch/signed.dll" "$stage/bin/Quorvane.dll"
}
# FOLDER's SHA256SUMS, of its own files, as they are now.
write_sums() {
  (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum) \
    >"$scratch/sums"
  mv "$scratch/sums" "$1/SHA256SUMS"
}
[ -z "$signing" ] || sign_release
# The kit tests the very file that ships.
cp "$stage/bin/Quorvane.dll" "$kit/Quorvane.dll"
write_sums "$stage"
write_sums "$kit"
release_zip=Quorvane-$version-win32.zip
kit_zip=Quorvane-$version-win32-tests.zip
python3 scripts/zip_tree.py "$stage" "$scratch/$release_zip"
python3 scripts/zip_tree.py "$kit" "$scratch/$kit_zip"
(cd "$scratch" && sha256sum "$release_zip" "$kit_zip" >SHA256SUMS.dist)

mkdir -p dist
mv "$scratch/$release_zip" "$scratch/$kit_zip" dist/
mv "$scratch/SHA256SUMS.dist" dist/SHA256SUMS
echo "wrote dist/$release_zip and dist/$kit_zip"
