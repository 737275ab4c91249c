#!/usr/bin/env bash
# Runs the README's test command in a minimal Debian root, on a fresh clone
# of this tree's HEAD, so that nothing of the host's installed packages or
# of an earlier build reaches it. Each release's root is made once, with
# debootstrap from the package source the host's apt uses, and kept in
# build/roots/RELEASE: a later run reuses it with what was installed there,
# and takes a new clone. The root is entered in a mount namespace of its
# own, so whatever is mounted in it goes when the run ends, fails or is
# killed; nothing here deletes a root in which anything is mounted, nor
# crosses into another file system when it deletes.
#   scripts/clean-root.sh RELEASE [COMMAND]
#     RELEASE  bookworm (Debian 12) or trixie (Debian 13)
#     COMMAND  run by bash in the clone, as root; by default the README's
#              test command, scripts/test.sh
#   scripts/clean-root.sh --host-tools
#     installs what making a root needs on the host (debootstrap), once,
#     before several roots are made at the same time
# Needs root and git, and a tree whose path has no blank where a root is
# still to be made, as debootstrap's own scripts need. The host's
# certificate bundle and its proxy settings go into the root, as a
# container takes its host's network settings; the settings are handed
# over in a file only root can read, never on a command line. A root
# takes about 7 GB after a run (1.3 GB of packages, the rest the clone's
# build trees and Wine prefixes), and up to about 20 GB while the table of
# planted faults runs, with its copies of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD
. scripts/apt_get.sh
fail() { echo "clean-root.sh: $1" >&2; exit 1; }

usage="usage: scripts/clean-root.sh bookworm|trixie [COMMAND] | --host-tools"
[ "$(id -u)" -eq 0 ] || fail "runs as root: debootstrap, unshare and chroot need it"
install_host_tools() {
  command -v debootstrap >/dev/null && return 0
  apt_get update -qq
  apt_get install -y -qq debootstrap >/dev/null
}
case "${1:-}" in
  bookworm | trixie) release=$1 ;;
  --host-tools) install_host_tools; exit 0 ;;
  *) fail "$usage" ;;
esac
command=${2:-bash scripts/test.sh}
command -v git >/dev/null || fail "needs git, to clone the tree into the root"
root=$tree/build/roots/$release
mkdir -p "$tree/build/roots"

# Deletes PATH as scripts/remove_tree.sh does: never through a mount.
remove() { scripts/remove_tree.sh "$1" || fail "not deleting $1"; }
# Its input written to FILE, a new file: whatever is at FILE, a link among
# them, goes first, and the file is then made only if nothing took its
# place, never through a link. MODE: who may read it, as a umask.
#   write_new FILE [UMASK]
write_new() {
  rm -f -- "$1"
  (umask "${2:-022}" && set -o noclobber && cat >"$1")
}

# The URI of the Debian packages the host's apt uses, not its security ones.
host_package_uri() {
  local uri=
  if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    uri=$(awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = uri = suites = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) types = $i
          if ($i ~ /^URIs:/) { split($i, words, " "); uri = words[2] }
          if ($i ~ /^Suites:/) suites = $i
        }
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && uri != "" && suites !~ /-security/) { print uri; exit }
      }' /etc/apt/sources.list.d/*.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++
                             if ($(i + 1) !~ /-security/) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || fail "found no Debian package source in the host's apt configuration"
  echo "$uri"
}

if [ ! -f "$root/.quorvane-root" ]; then
  # debootstrap's own scripts split its target at a blank, and leave a root
  # that does not start: refused before anything is fetched or deleted.
  case "$root" in
    *[[:space:]]*) fail "debootstrap cannot make a root at a path with a blank: $root (clone the tree elsewhere)" ;;
  esac
  remove "$root"
  install_host_tools
  echo "== making a $release root in $root"
  debootstrap --variant=minbase "$release" "$root" "$(host_package_uri)" \
    >"$root.debootstrap.log" 2>&1 || { tail -n 30 "$root.debootstrap.log"; fail "debootstrap failed"; }
  touch "$root/.quorvane-root"
fi

# A new clone each run, so that no earlier build is reused.
remove "$root/src"
git clone -q --no-local "$tree" "$root/src"
write_new "$root/etc/resolv.conf" </etc/resolv.conf
host_bundle=/etc/ssl/certs/ca-certificates.crt
environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
             LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive "CI=${CI:-}")
if [ -f "$host_bundle" ]; then
  write_new "$root/etc/host-ca-certificates.crt" <"$host_bundle"
  environment+=(NODE_EXTRA_CA_CERTS=/etc/host-ca-certificates.crt
                SSL_CERT_FILE=/etc/host-ca-certificates.crt)
fi
for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  [ -z "${!name:-}" ] || environment+=("$name=${!name}")
done
# A proxy's setting may hold a user and a password: the root's shell reads
# them from a file only root can read, and deletes it before the command.
handed_over=$root/.quorvane-environment
trap 'rm -f "$handed_over"' EXIT
for setting in "${environment[@]}"; do printf 'export %s=%q\n' "${setting%%=*}" "${setting#*=}"; done |
  write_new "$handed_over" 077

echo "== $release: $command"
# In a mount namespace of its own: /proc, /sys and a /dev made here, not the
# host's, all gone with the namespace. The root is made a mount point of its
# own, so that inside it / is one, and the tests can make mount namespaces
# of theirs there too.
unshare --mount --propagation private --fork -- bash -c '
  set -e
  root=$1
  shift
  mount --rbind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
  for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$node"
    mknod -m 666 "$root/dev/$name" c "$major" "$minor"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=666 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  exec chroot "$root" /usr/bin/env -i /bin/bash -c "$@"
' _ "$root" '. /.quorvane-environment && rm -f /.quorvane-environment && cd /src && eval "$1"' \
  _ "$command" </dev/null
