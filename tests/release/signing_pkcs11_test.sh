#!/usr/bin/env bash
# scripts/package.sh --sign-pkcs11 with a key held in a token: a SoftHSM2
# token made here, in a folder of its own, with a key pair and a self-signed
# certificate for it. The signed DLL verifies against that certificate, one
# changed byte breaks the signature, and the DLL before signing is the
# unsigned release's. A wrong PIN, a PIN in the key's URI in any form, or no
# module stops the script and leaves no package; the PIN is never printed,
# and reaches the tools in files only its owner may read.
#   signing_pkcs11_test.sh SOURCE_DIR UNPACKED OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 3 "SOURCE_DIR UNPACKED OUT_DIR" "$@"
source_dir=$1
unpacked=$2
out=$3
module=/usr/lib/softhsm/libsofthsm2.so
pin=731946
[ -f "$module" ] || fail "no SoftHSM2 module at $module (Debian: softhsm2)"

rm -rf "$out"
mkdir -p "$out/tokens"
export SOFTHSM2_CONF=$out/softhsm2.conf
printf 'directories.tokendir = %s\nobjectstore.backend = file\n' "$out/tokens" >"$SOFTHSM2_CONF"
softhsm2-util --init-token --free --label 'Quorvane test token' --pin "$pin" --so-pin 864213 \
  >"$out/token.log" 2>&1 || { cat "$out/token.log"; fail "no token"; }
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Quorvane throwaway token signer' \
  -addext extendedKeyUsage=codeSigning -keyout "$out/key.pem" -out "$out/certificate.pem" \
  >"$out/openssl.log" 2>&1
openssl pkcs8 -topk8 -nocrypt -in "$out/key.pem" -outform DER -out "$out/key.der"
pkcs11-tool --module "$module" --login --pin "$pin" --write-object "$out/key.der" --type privkey \
  --id 01 --label 'Quorvane signing key' >>"$out/token.log" 2>&1 ||
  { cat "$out/token.log"; fail "the key did not go into the token"; }
# Only the token holds the key from here on.
rm "$out/key.pem" "$out/key.der"
uri='pkcs11:token=Quorvane%20test%20token;object=Quorvane%20signing%20key;type=private'

copy_sources "$source_dir" "$out/src"
log=$out/package.log
export QUORVANE_PKCS11_MODULE=$module
# Every way of putting the PIN into the key's URI.
printf '%s' "$pin" >"$out/pin"
for uri_with_pin in "$uri;pin-value=$pin" "$uri?pin-value=$pin" "$uri;pin-source=file:$out/pin" \
                    "$uri?pin-source=file:$out/pin" "$uri?module-name=softhsm2&pin-value=$pin" \
                    "$uri;PIN-VALUE=$pin" "$uri;pin%2Dvalue=$pin" "$uri?%70in-source=$out/pin"; do
  QUORVANE_SIGN_PIN=$pin refused "a PIN in the URI $uri_with_pin" "must not carry the PIN" \
    "$out/src" "$log" --sign-pkcs11 "$uri_with_pin" "$out/certificate.pem"
done
(unset QUORVANE_PKCS11_MODULE && QUORVANE_SIGN_PIN=$pin refused "no module" \
  "QUORVANE_PKCS11_MODULE is not set" "$out/src" "$log" --sign-pkcs11 "$uri" "$out/certificate.pem")
(unset QUORVANE_SIGN_PIN && refused "no PIN" "QUORVANE_SIGN_PIN is not set" \
  "$out/src" "$log" --sign-pkcs11 "$uri" "$out/certificate.pem")
QUORVANE_SIGN_PIN=999999 refused "a wrong PIN" "the token refused" \
  "$out/src" "$log" --sign-pkcs11 "$uri" "$out/certificate.pem"

(unset QUORVANE_TIMESTAMP_URL && watch_secret_files "$out/watch" "$pin" &&
  QUORVANE_SIGN_PIN=$pin package_in "$out/src" "$log" --sign-pkcs11 "$uri" "$out/certificate.pem") ||
  { cat "$log"; fail "signing with the token failed"; }
check_secret_files "$out/watch"
if grep -qF "$pin" "$log"; then fail "the PIN was printed"; fi
grep -q 'QUORVANE_TIMESTAMP_URL is not set' "$log" || fail "no warning of the missing time-stamp"
check_signed "$out/src" "$out/certificate.pem" "$unpacked/bin/Quorvane.dll" "$out"
