# What the release's shell checks share; sourced, after `set -euo pipefail`.
. "$(dirname "${BASH_SOURCE[0]}")/../support/check_helpers.sh"

# Copies the sources as a fresh clone has them, without build output.
#   copy_sources SOURCE_DIR TARGET_DIR
copy_sources() { python3 "$(dirname "${BASH_SOURCE[0]}")/../support/tools.py" copy-sources "$1" "$2"; }

# scripts/package.sh in a copy of the sources, its output in LOG.
#   package_in COPY LOG [package.sh arguments...]
package_in() {
  local copy=$1 log=$2
  shift 2
  (cd "$copy" && scripts/package.sh "$@") >"$log" 2>&1
}

# A package.sh run that must be refused with MESSAGE and leave no package,
# not even one an earlier run left.
#   refused WHAT MESSAGE COPY LOG [package.sh arguments...]
refused() {
  local what=$1 message=$2 copy=$3 log=$4
  shift 4
  mkdir -p "$copy/dist"
  : >"$copy/dist/Quorvane-0.0.0.0-win32.zip"
  if package_in "$copy" "$log" "$@"; then fail "package.sh went on with $what"; fi
  grep -qF -- "$message" "$log" || { cat "$log"; fail "no clear message for $what"; }
  if ls "$copy/dist/"*.zip >/dev/null 2>&1 || [ -e "$copy/dist/SHA256SUMS" ]; then
    fail "a refused run ($what) left a package behind"
  fi
}

# Checks a signed release: its DLL verifies against CERTIFICATE, one changed
# byte breaks that, and the DLL before signing is the unsigned release's.
#   check_signed COPY CERTIFICATE UNSIGNED_DLL OUT_DIR
check_signed() {
  local copy=$1 certificate=$2 unsigned=$3 out=$4 signed
  mkdir -p "$out/signed"
  (cd "$out/signed" && unzip -q "$copy/dist/"Quorvane-*-win32.zip && sha256sum -c --quiet SHA256SUMS) ||
    fail "the signed zip's sums do not check"
  signed=$out/signed/bin/Quorvane.dll
  osslsigncode verify -CAfile "$certificate" -in "$signed" >"$out/verify.log" 2>&1 ||
    { cat "$out/verify.log"; fail "the signed DLL does not verify"; }
  grep -q 'SHA256' "$out/verify.log" || { cat "$out/verify.log"; fail "not a SHA-256 signature"; }
  cp "$signed" "$out/tampered.dll"
  python3 "$(dirname "${BASH_SOURCE[0]}")/../support/tools.py" flip-byte "$out/tampered.dll" 1040
  if osslsigncode verify -CAfile "$certificate" -in "$out/tampered.dll" >"$out/tampered.log" 2>&1; then
    fail "a changed byte still verifies"
  fi
  cmp "$copy/build/package/Quorvane.dll" "$unsigned" ||
    fail "the DLL before signing differs from the unsigned release's"
  (cd "$out" && unzip -p "$copy/dist/"Quorvane-*-win32-tests.zip Quorvane.dll | cmp - "$signed") ||
    fail "the kit's DLL is not the signed one"
}

# Puts wrappers for osslsigncode, openssl and cmake (which starts every
# step of the build) first on the PATH, which note in DIR/secret-modes the
# mode of each file they are handed a secret in (-readpass FILE, -passin
# file:FILE), in DIR/environments each run's tool and the signing secrets
# its environment holds, and in DIR/on-command-lines each tool given SECRET
# among its arguments, then run the tool itself.
#   watch_secret_files DIR SECRET
watch_secret_files() {
  local dir=$1 tool real
  mkdir -p "$dir/bin"
  (umask 077 && printf '%s' "$2" >"$dir/secret")
  : >"$dir/secret-modes"
  : >"$dir/environments"
  : >"$dir/on-command-lines"
  for tool in osslsigncode openssl cmake; do
    real=$(command -v "$tool")
    cat >"$dir/bin/$tool" <<WRAPPER
#!/usr/bin/env bash
echo "$tool:" \$(env | sed -n 's/^\(QUORVANE_SIGN_[A-Z]*\)=.*/\1/p') >>"$dir/environments"
previous=
for argument in "\$@"; do
  [[ "\$argument" != *"\$(cat "$dir/secret")"* ]] || echo "$tool" >>"$dir/on-command-lines"
  case "\$previous:\$argument" in
    -readpass:*) stat -c '%a %n' "\$argument" >>"$dir/secret-modes" ;;
    -passin:file:*) stat -c '%a %n' "\${argument#file:}" >>"$dir/secret-modes" ;;
  esac
  previous=\$argument
done
exec "$real" "\$@"
WRAPPER
    chmod +x "$dir/bin/$tool"
  done
  PATH="$dir/bin:$PATH"
}

# Each file the tools were handed a secret in was readable by its owner
# alone, and no tool's environment held a secret: a watched run must have
# handed over at least one file and run cmake.
#   check_secret_files DIR
check_secret_files() {
  [ -s "$1/secret-modes" ] || fail "the signing tools were handed no file with a secret"
  if grep -v '^[4-7]00 ' "$1/secret-modes"; then
    fail "a file with a secret in it is readable by others than its owner"
  fi
  if [ -s "$1/on-command-lines" ]; then
    fail "a secret was on a command line, which every user can read: $(sort -u "$1/on-command-lines")"
  fi
  grep -q '^cmake:' "$1/environments" || fail "the build ran no cmake that was watched"
  if grep -v ':$' "$1/environments"; then
    fail "a secret was in the environment of the build or its tools"
  fi
}
