# Authenticode signing of the release's DLL with osslsigncode, sourced by
# scripts/package.sh. It reads `signing` (pkcs12, pkcs11 or empty),
# `certificate`, `key_uri`, `secret_file` (the password or PIN, in a file
# only we may read) and `scratch`, and calls `fail`.

# The key checked before the build, so that a wrong password, PIN or key is
# refused at once; sets the options that sign with it.
check_signing_key() {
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
      # One signature made with the key now.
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
  if [ -n "${QUORVANE_TIMESTAMP_URL:-}" ]; then
    timestamp=(-ts "$QUORVANE_TIMESTAMP_URL")
  else
    echo "package.sh: warning: QUORVANE_TIMESTAMP_URL is not set, so the signature has no" \
         "time-stamp and stops being valid when the certificate expires" >&2
  fi
}

# DLL signed in place.
sign_release() {
  if ! osslsigncode sign "${sign_with[@]}" -readpass "$secret_file" -h sha256 -n Quorvane \
      "${timestamp[@]}" -in "$1" -out "$scratch/signed.dll" >"$scratch/sign.log" 2>&1; then
    cat "$scratch/sign.log" >&2
    fail "signing failed: check the key, its password or PIN, the certificate and the time-stamp server"
  fi
  mv "$scratch/signed.dll" "$1"
}
