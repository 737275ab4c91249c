#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: the MinGW-w64 i686
# cross compiler, Wine with 32-bit support, CMake, GoogleTest sources, the PE
# reader used by the binary checks, clang for the fuzz and sanitizer builds,
# and for the release: LLVM's dlltool and nm, lld-link, osslsigncode, openssl,
# NSIS and the zip tools.
# Does nothing for a tool that is already there.
set -euo pipefail

want_build=(g++ cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 python3-pefile googletest libgtest-dev)
want_wine=(wine wine64 wine32:i386)
want_extra=(clang clang-format libclang-rt-14-dev libbenchmark-dev)
want_release=(llvm-14 lld-14 osslsigncode openssl ca-certificates nsis zip unzip)

missing=()
for pkg in "${want_build[@]}" "${want_wine[@]}" "${want_extra[@]}" "${want_release[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
