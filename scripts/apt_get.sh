# apt-get that waits for another apt to let go of its locks (unattended
# upgrades on a desktop, or a second set-up started beside this one)
# instead of failing; through sudo where we are not root. Sourced, after
# `set -euo pipefail`.
#   apt_get ARGUMENTS...
# apt's own DPkg::Lock::Timeout covers the locks of dpkg and of an install,
# but not the lock of the package lists that `apt-get update` takes: that
# one is waited for here, by trying again while apt says it is held.
apt_lock_wait=600
apt_get() {
  local log waited=0 status as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  log=$(mktemp)
  while :; do
    status=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -o DPkg::Lock::Timeout="$apt_lock_wait" "$@" 2>"$log" || status=$?
    if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$log" && [ "$waited" -lt "$apt_lock_wait" ]; then
      sleep 2
      waited=$((waited + 2))
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return "$status"
  done
}
