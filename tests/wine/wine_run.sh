#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree's own,
# creating the prefix on first use. The prefix folder's name is its Wine
# architecture: .../win64 is 64-bit Windows with both registry views,
# .../win32 is 32-bit Windows with one. QUORVANE_RUN_IN_PREFIX, when set,
# names the prefix instead of PREFIX_DIR, so one registered test program
# can be run in either; the programs themselves learn from the system which
# Windows they run on.
#   wine_run.sh PREFIX_DIR PROGRAM [ARGUMENTS...]
#   wine_run.sh PREFIX_DIR --stop     stops the wine server of that prefix only
#
# The server and Wine's own services outlive the programs they serve, so
# they are started here with their output sent to a log, and the program's
# own output reaches the caller through files: a caller that reads it through
# a pipe must not be left waiting on a process that stays on.
set -euo pipefail

prefix=${QUORVANE_RUN_IN_PREFIX:-$1}
shift
case "$(basename "$prefix")" in
  win32 | win64) export WINEARCH=$(basename "$prefix") ;;
  *) echo "wine_run.sh: a prefix folder is named win32 or win64, not $prefix" >&2; exit 2 ;;
esac
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="

if [ "${1:-}" = --stop ]; then
  [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1 </dev/null || true
  exit 0
fi

{
  flock 9
  log="$WINEPREFIX.log"
  if [ ! -f "$WINEPREFIX/.quorvane-ready" ]; then
    # A half-made prefix from an interrupted run goes, with its server.
    [ -d "$WINEPREFIX" ] && wineserver -k >>"$log" 2>&1 </dev/null 9>&- || true
    rm -rf "$WINEPREFIX"
    wineboot -i >>"$log" 2>&1 </dev/null 9>&-
    # A crashing test program must end, not wait on a crash dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >>"$log" 2>&1 </dev/null 9>&-
    wineserver -w >>"$log" 2>&1 </dev/null 9>&-
    touch "$WINEPREFIX/.quorvane-ready"
  fi
  # A persistent server (stopped by --stop, or a while after the last
  # program) spares every program the start of a new one.
  # Nothing started here may keep the lock: fd 9 is closed for each.
  wineserver -p60 >>"$log" 2>&1 </dev/null 9>&- || true  # fails when one is running
  wine cmd /c exit >>"$log" 2>&1 </dev/null 9>&-
} 9>"$WINEPREFIX.lock"

# Anything the program starts that stays on (Wine starts its desktop process
# on demand) then holds these files, not the caller's pipe.
output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
status=0
wine "$@" >"$output/out" 2>"$output/err" </dev/null || status=$?
cat "$output/out"
cat "$output/err" >&2
exit "$status"
