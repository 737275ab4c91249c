#!/usr/bin/env bash
# scripts/package.sh --sign with a throwaway self-signed certificate: the
# signed DLL verifies against that certificate, one changed byte breaks the
# signature, the signed DLL still works in a host under Wine, and the build
# output it was made from is the unsigned release's DLL byte for byte. A
# missing certificate or a wrong password stops the script, leaves no
# package, and the password is never printed.
#   signing_test.sh WINE_RUN PREFIX SOURCE_DIR UNPACKED HOST_EXE OUT_DIR
set -euo pipefail
wine_run=$1
prefix=$2
source_dir=$3
unpacked=$4
host=$5
out=$6
password='throwaway pass 7'

rm -rf "$out"
mkdir -p "$out/src"
tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude=./dist -cf - . |
  tar -C "$out/src" -xf -
(umask 077 && printf '%s' "$password" >"$out/password")
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Quorvane throwaway test signer' \
  -addext extendedKeyUsage=codeSigning -keyout "$out/key.pem" -out "$out/certificate.pem" \
  >"$out/openssl.log" 2>&1
openssl pkcs12 -export -inkey "$out/key.pem" -in "$out/certificate.pem" \
  -passout file:"$out/password" -out "$out/certificate.pfx" >>"$out/openssl.log" 2>&1

package() { (cd "$out/src" && scripts/package.sh "$@") >"$out/package.log" 2>&1; }
no_package_left() {
  if ls "$out/src/dist/"*.zip >/dev/null 2>&1 || [ -e "$out/src/dist/SHA256SUMS" ]; then
    echo "a failed run ($1) left a package behind"; exit 1
  fi
}
refused() {
  local what=$1 message=$2
  shift 2
  if package "$@"; then echo "package.sh signed with $what"; exit 1; fi
  grep -q "$message" "$out/package.log" || { cat "$out/package.log"; echo "no clear message for $what"; exit 1; }
  no_package_left "$what"
}
QUORVANE_SIGN_PASSWORD=$password refused "a missing certificate" "no certificate at" \
  --sign "$out/missing.pfx"
QUORVANE_SIGN_PASSWORD='not the password' refused "a wrong password" "the wrong password" \
  --sign "$out/certificate.pfx"
(unset QUORVANE_SIGN_PASSWORD && refused "no password" "QUORVANE_SIGN_PASSWORD is not set" \
  --sign "$out/certificate.pfx")

QUORVANE_SIGN_PASSWORD=$password package --sign "$out/certificate.pfx" ||
  { cat "$out/package.log"; echo "signing failed"; exit 1; }
if grep -rqF "$password" "$out/package.log"; then echo "the password was printed"; exit 1; fi
mkdir "$out/signed"
(cd "$out/signed" && unzip -q "$out/src/dist/"Quorvane-*-win32.zip && sha256sum -c --quiet SHA256SUMS)
signed=$out/signed/bin/Quorvane.dll

osslsigncode verify -CAfile "$out/certificate.pem" -in "$signed" >"$out/verify.log" 2>&1 ||
  { cat "$out/verify.log"; echo "the signed DLL does not verify"; exit 1; }
grep -q 'SHA256' "$out/verify.log" || { cat "$out/verify.log"; echo "not a SHA-256 signature"; exit 1; }

cp "$signed" "$out/tampered.dll"
python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(1040); b = f.read(1); f.seek(1040); f.write(bytes([b[0] ^ 0xFF]))' \
  "$out/tampered.dll"
if osslsigncode verify -CAfile "$out/certificate.pem" -in "$out/tampered.dll" >"$out/tampered.log" 2>&1; then
  echo "a changed byte still verifies"; exit 1
fi

cmp "$out/src/build/package/Quorvane.dll" "$unpacked/bin/Quorvane.dll" ||
  { echo "the DLL before signing differs from the unsigned release's"; exit 1; }

mkdir "$out/run"
cp "$host" "$signed" "$out/run/"
"$(dirname "$0")/run_host.sh" "$wine_run" "$prefix" "$out/run/$(basename "$host")" "$out/run.txt"
echo "signed, verified, tamper-evident and still working: 1 passed, 0 failed"
