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

# Runs COMMAND, wine_run.sh and its arguments, within the bound of every
# wait for a program under Wine (in_wine.BOUND_SECONDS): past it, the
# command and all it started are ended, and the check stops, saying it
# hung. Gives the command's exit code.
#   in_wine COMMAND...
in_wine() {
  local bound code=0
  bound=${QUORVANE_WINE_BOUND_SECONDS:-$(cat "$(dirname "${BASH_SOURCE[0]}")/wine_bound_seconds")}
  timeout --kill-after=10 "$bound" "$@" || code=$?
  [ "$code" -ne 124 ] && [ "$code" -ne 137 ] || fail "hung: $* did not end within $bound s"
  return "$code"
}
