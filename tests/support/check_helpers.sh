# What every check written as a shell script shares; sourced, after
# `set -euo pipefail`.

# Stops a check called with other than its COUNT arguments (N+: at least
# N), naming them.
#   arguments COUNT "ARGUMENT NAMES" "$@"
arguments() {
  local count=$1 names=$2
  shift 2
  if [[ "$count" == *+ ]]; then
    [ $# -ge "${count%+}" ] && return 0
  else
    [ $# -eq "$count" ] && return 0
  fi
  echo "usage: $(basename "$0") $names"
  exit 2
}

# Stops the check with what it saw.
fail() {
  echo "$1"
  exit 1
}
