#!/usr/bin/env bash
# scripts/package.sh --sign with a throwaway self-signed certificate: the
# signed DLL verifies against that certificate, one changed byte breaks the
# signature, the signed DLL still works in a host under Wine, and the build
# output it was made from is the unsigned release's DLL byte for byte. A
# missing certificate, a wrong password or none, or a signing that fails
# once the build is done, stops the script and leaves no package. The
# password is never printed, and reaches the tools in files only its owner
# may read.
#   signing_test.sh WINE_RUN PREFIX SOURCE_DIR UNPACKED HOST_EXE OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 6 "WINE_RUN PREFIX SOURCE_DIR UNPACKED HOST_EXE OUT_DIR" "$@"
wine_run=$1
prefix=$2
source_dir=$3
unpacked=$4
host=$5
out=$6
password='throwaway pass 7'

rm -rf "$out"
copy_sources "$source_dir" "$out/src"
(umask 077 && printf '%s' "$password" >"$out/password")
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Quorvane throwaway test signer' \
  -addext extendedKeyUsage=codeSigning -keyout "$out/key.pem" -out "$out/certificate.pem" \
  >"$out/openssl.log" 2>&1
openssl pkcs12 -export -inkey "$out/key.pem" -in "$out/certificate.pem" \
  -passout file:"$out/password" -out "$out/certificate.pfx" >>"$out/openssl.log" 2>&1

log=$out/package.log
QUORVANE_SIGN_PASSWORD=$password refused "a missing certificate" "no certificate at" \
  "$out/src" "$log" --sign "$out/missing.pfx"
QUORVANE_SIGN_PASSWORD='not the password' refused "a wrong password" "the wrong password" \
  "$out/src" "$log" --sign "$out/certificate.pfx"
(unset QUORVANE_SIGN_PASSWORD && refused "no password" "QUORVANE_SIGN_PASSWORD is not set" \
  "$out/src" "$log" --sign "$out/certificate.pfx")

# A failure of the signing itself, after every early check has passed.
closed_port=$(python3 "$(dirname "$0")/../support/tools.py" closed-port)
QUORVANE_SIGN_PASSWORD=$password QUORVANE_TIMESTAMP_URL=http://127.0.0.1:$closed_port \
  refused "a time-stamp server that does not answer" "signing failed" \
  "$out/src" "$log" --sign "$out/certificate.pfx"

(unset QUORVANE_TIMESTAMP_URL && watch_secret_files "$out/watch" "$password" &&
  QUORVANE_SIGN_PASSWORD=$password package_in "$out/src" "$log" --sign "$out/certificate.pfx") ||
  { cat "$log"; fail "signing failed"; }
check_secret_files "$out/watch"
if grep -rqF "$password" "$log"; then fail "the password was printed"; fi
grep -q 'QUORVANE_TIMESTAMP_URL is not set' "$log" || fail "no warning of the missing time-stamp"
check_signed "$out/src" "$out/certificate.pem" "$unpacked/bin/Quorvane.dll" "$out"

mkdir "$out/run"
cp "$host" "$out/signed/bin/Quorvane.dll" "$out/run/"
"$(dirname "$0")/run_host.sh" "$wine_run" "$prefix" "$out/run/$(basename "$host")" "$out/run.txt"
