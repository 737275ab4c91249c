#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: the MinGW-w64 i686
# cross compiler, Wine with 32-bit support, CMake, GoogleTest sources, the PE
# reader used by the binary checks, clang for the fuzz and sanitizer builds,
# and for the release: LLVM's dlltool and nm, lld-link, osslsigncode, openssl,
# SoftHSM2 with OpenSC and openssl's PKCS#11 engine (signing with a key in a
# token), NSIS and the zip tools; and npm with the workflow validator, which
# goes into build/tools (not with --no-validator: building the release
# needs no npm).
#   scripts/install-deps.sh [--no-validator]
# Does nothing for a tool that is already there.
set -euo pipefail

want_build=(g++ cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 python3-pefile googletest libgtest-dev)
want_wine=(wine wine64 wine32:i386)
want_extra=(clang clang-format libclang-rt-14-dev libbenchmark-dev)
want_release=(llvm-14 lld-14 osslsigncode openssl ca-certificates softhsm2 opensc
              libengine-pkcs11-openssl nsis zip unzip)
# Any npm will do; Debian's is installed only where there is none.
want_npm=()
command -v npm >/dev/null 2>&1 || want_npm=(npm)

missing=()
for pkg in "${want_build[@]}" "${want_wine[@]}" "${want_extra[@]}" "${want_release[@]}" \
           "${want_npm[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
install_validator() {
  [ "${1:-}" != --no-validator ] || return 0
  local tools
  tools="$(dirname "$0")/../build/tools"
  [ -x "$tools/node_modules/.bin/action-validator" ] && return 0
  mkdir -p "$tools"
  npm install --prefix "$tools" --no-audit --no-fund --loglevel=error \
    @action-validator/cli@0.6.0 @action-validator/core@0.6.0 >/dev/null
}
if [ ${#missing[@]} -eq 0 ]; then
  install_validator "$@"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_validator "$@"
