#!/usr/bin/env bash
# Installs what building, testing and packaging need on Debian 12 or 13:
# the MinGW-w64 i686 cross compiler, Wine with 32-bit support, CMake,
# GoogleTest sources, the PE reader used by the binary checks, clang for the
# fuzz and sanitizer builds, Google Benchmark and gnuplot for the
# benchmarks and their picture, and for the release: LLVM's dlltool and nm,
# lld-link, osslsigncode, openssl, SoftHSM2 with OpenSC and openssl's
# PKCS#11 engine (signing with a key in a token), NSIS, git (the commit a
# release records), the zip tools and xmllint; and npm with the workflow
# validator and Inno Setup, which go into build/tools/validator and
# build/tools/innosetup at the versions and hashes of the lockfiles in
# scripts/validator and scripts/innosetup, with no install scripts run (not
# with --no-npm: building the release needs no npm).
#   scripts/install-deps.sh [--no-npm]
# Does nothing for a tool that is already there at a version that works.
#
# Signing with a key in a PKCS#11 token needs osslsigncode 2.9 or later;
# Debian 12's own is 2.5. There the script adds bookworm-backports, from the
# URI the system's apt already uses for Debian, in a file of its own,
# /etc/apt/sources.list.d/quorvane-backports.list, and installs osslsigncode
# from it; no existing source is changed, and apt takes nothing else from
# backports unless asked. Every apt call waits for apt's locks.
set -euo pipefail
. "$(dirname "$0")/apt_get.sh"

npm_tools=yes
for option in "$@"; do
  case "$option" in
    --no-npm) npm_tools=no ;;
    *) echo "usage: scripts/install-deps.sh [--no-npm]" >&2; exit 2 ;;
  esac
done

# The names are Debian's unversioned ones, which each release points at its
# own LLVM (14 on Debian 12, 19 on Debian 13).
want_build=(g++ cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 python3-pefile
            googletest libgtest-dev)
want_wine=(wine wine64 wine32:i386)
want_extra=(clang clang-format clang-tidy libclang-rt-dev libbenchmark-dev gnuplot-nox ccache)
want_release=(llvm lld osslsigncode openssl ca-certificates softhsm2 opensc
              libengine-pkcs11-openssl nsis git binutils zip unzip libxml2-utils)
# Any npm will do; Debian's is installed only where there is none.
want_npm=()
command -v npm >/dev/null 2>&1 || want_npm=(npm)
osslsigncode_needed=2.9
# The one apt source the script may add; it touches no other. It is
# trusted with Debian's archive keyring alone.
backports_list=/etc/apt/sources.list.d/quorvane-backports.list
debian_keyring=/usr/share/keyrings/debian-archive-keyring.gpg

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# Whether version A is at least version B.
at_least() { [ "$(printf '%s\n%s\n' "$2" "$1" | sort -V | head -n 1)" = "$2" ]; }
# Whether the InRelease of the CODENAME release at URI, as apt keeps it,
# is signed with Debian's archive keyring.
#   signed_by_debian URI
signed_by_debian() {
  local file
  file=/var/lib/apt/lists/$(printf '%s' "${1#*://}" | tr / _)_dists_${codename}_InRelease
  gpgv --keyring "$debian_keyring" "$file" >/dev/null 2>&1
}
osslsigncode_version() {
  osslsigncode --version 2>/dev/null | sed -n '1s/^osslsigncode \([0-9.]*\).*/\1/p'
}

missing=()
for pkg in "${want_build[@]}" "${want_wine[@]}" "${want_extra[@]}" "${want_release[@]}" \
           "${want_npm[@]}"; do
  installed "$pkg" || missing+=("$pkg")
done
old_osslsigncode=no
if installed osslsigncode && ! at_least "$(osslsigncode_version)" "$osslsigncode_needed"; then
  old_osslsigncode=yes
fi

# The packages of the committed lockfile in scripts/PINNED, at its versions
# and with its hashes, into build/tools/PINNED, with no package's install
# scripts run: only where PROGRAM, below that folder, is missing, or they
# were installed from another lockfile.
#   install_pinned PINNED PROGRAM
install_pinned() {
  local tools pinned
  tools="$(dirname "$0")/../build/tools/$1"
  pinned="$(dirname "$0")/$1"
  if [ -f "$tools/$2" ] &&
     cmp -s "$pinned/package-lock.json" "$tools/installed-from.json"; then
    return 0
  fi
  rm -rf "$tools"
  mkdir -p "$tools"
  cp "$pinned/package.json" "$pinned/package-lock.json" "$tools/"
  npm ci --prefix "$tools" --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null
  cp "$pinned/package-lock.json" "$tools/installed-from.json"
}
install_npm_tools() {
  [ "$npm_tools" = yes ] || return 0
  install_pinned validator node_modules/.bin/action-validator
  install_pinned innosetup node_modules/innosetup/bin/ISCC.exe
}
if [ ${#missing[@]} -eq 0 ] && [ "$old_osslsigncode" = no ]; then
  install_npm_tools
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_install() { apt_get install -y -qq --no-install-recommends "$@" >/dev/null; }
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
apt_get update -qq

# osslsigncode at a version that signs with a token: from the release's
# backports where its own is older.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
candidate=$(apt-cache policy osslsigncode | sed -n 's/^ *Candidate: \([0-9.]*\).*/\1/p')
osslsigncode_from=()
if ! at_least "${candidate:-0}" "$osslsigncode_needed"; then
  backports=$codename-backports
  if ! apt-cache policy | grep -q " $backports/main"; then
    # The URI of Debian's own archive for this release, as apt reads it:
    # the first entry whose Release file says Debian and whose InRelease,
    # as apt keeps it, Debian's archive keyring signs. An entry that only
    # says so, a third party's, is passed over.
    debian_uri=
    for uri in $(apt-cache policy | awk -v suite="$codename/main" '
        $3 == suite && $1 ~ /^[0-9]+$/ { uri = $2; next }
        uri != "" && /release / && /o=Debian,/ && /l=Debian,/ && /n='"$codename"',/ { print uri }
        { uri = "" }'); do
      if signed_by_debian "$uri"; then debian_uri=$uri; break; fi
    done
    [ -n "$debian_uri" ] || {
      echo "install-deps.sh: found no Debian $codename archive signed with $debian_keyring in" \
           "apt's sources, to add $backports to for osslsigncode $osslsigncode_needed" >&2
      exit 1
    }
    echo "install-deps.sh: adding $backports from $debian_uri, in $backports_list, for osslsigncode $osslsigncode_needed"
    printf '# Added by Quorvane'"'"'s scripts/install-deps.sh, for osslsigncode %s.\ndeb [signed-by=%s] %s %s main\n' \
      "$osslsigncode_needed" "$debian_keyring" "$debian_uri" "$backports" |
      "${sudo_cmd[@]}" tee "$backports_list" >/dev/null
    apt_get update -qq
  fi
  osslsigncode_from=(-t "$backports")
fi

others=()
for pkg in "${missing[@]}"; do [ "$pkg" = osslsigncode ] || others+=("$pkg"); done
[ ${#others[@]} -eq 0 ] || apt_install "${others[@]}"
if [[ " ${missing[*]} " == *" osslsigncode "* ]] || [ "$old_osslsigncode" = yes ]; then
  apt_install "${osslsigncode_from[@]}" osslsigncode
fi
found=$(osslsigncode_version)
at_least "${found:-0}" "$osslsigncode_needed" || {
  echo "install-deps.sh: osslsigncode ${found:-(none)} is too old: signing with a key in a" \
       "PKCS#11 token needs $osslsigncode_needed or later" >&2
  exit 1
}
install_npm_tools
