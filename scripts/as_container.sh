#!/usr/bin/env bash
# Runs COMMAND as a default Docker or Podman container runs it: as root
# without CAP_SYS_ADMIN, and with namespaces and mounts refused as their
# default seccomp profile refuses them (scripts/container_seccomp.py), so
# that the suite is proven where setup authors' CI runs it. Installs capsh
# and python3-seccomp first, where they are missing.
#   scripts/as_container.sh COMMAND [ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt_get.sh
[ "$#" -gt 0 ] || { echo "usage: scripts/as_container.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "as_container.sh: runs as root, as a container's root" >&2; exit 1; }

missing=()
for pkg in libcap2-bin python3-seccomp; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
exec capsh --drop=cap_sys_admin -- -c 'exec "$0" "$@"' \
  /usr/bin/python3 scripts/container_seccomp.py "$@"
