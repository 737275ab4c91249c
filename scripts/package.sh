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
# nothing is left in dist/. What follows the build, the zips with their
# build information and signature, is scripts/release/pack.sh's.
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

scripts/install-deps.sh --no-npm

source scripts/release/pack.sh
[ -z "$signing" ] || check_signing_key

# The release's build: what the release and the kit ship, the kit's test
# programs and benchmark among them, and nothing the suite builds for its
# own use.
build=build/package
rm -rf "$build"
mkdir -p build
cmake --preset package >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; fail "configuring failed"; }
cmake --build "$build" --target quorvane_shipped >"$build.log" 2>&1 ||
  { cat "$build.log" >&2; fail "the build failed"; }
pack "$build" dist
