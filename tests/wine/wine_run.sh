#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree's own,
# making the prefix on first use (a copy of the tree's fresh prefix of its
# architecture, below a folder named wine). The prefix folder's name is its Wine
# architecture: .../win64 is 64-bit Windows with both registry views,
# .../win32 is 32-bit Windows with one. QUORVANE_RUN_IN_PREFIX, when set,
# names the prefix instead of PREFIX_DIR, so one registered test program
# can be run in either; the programs themselves learn from the system which
# Windows they run on.
#   wine_run.sh PREFIX_DIR PROGRAM [ARGUMENTS...]
#   wine_run.sh PREFIX_DIR --stop     stops the wine server of that prefix only,
#                                     and waits for it to end
#   wine_run.sh PREFIX_DIR --make     makes the prefix, if it is not made, and
#                                     leaves no server running
#
# A program may be run twice. Wine 8 itself now and then dies of a
# segmentation fault (status 139) as a process ends while another of its
# threads waits in the server, as GoogleTest's watcher of a thread's locals,
# started by SCOPED_TRACE, does: that thread faults in Wine's own signal
# handler, after the program's last line, with nothing on stderr. Where the
# program had so ended with its whole report written and every test passed,
# it is run once more, and that run is its verdict. A crash of the
# program's own is a Windows exception, which Wine reports on stderr and by
# the exception's code, and is never run again.
#
# A prefix is made from a template of its architecture, and both are marked
# with what they follow from (made_by, below): one made otherwise, by an
# earlier version of this script's making or of placeholders.py, or under
# another Wine, is made again.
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

# The server of the prefix at DIR stopped, and waited for: a server writes
# its prefix's registry as it ends, so the prefix may be copied or deleted
# only once it has. A process of Wine's own services started as the kill
# goes out comes to the server after it, and would keep it on for good, so
# the kill is sent again until the server ends. Output goes to LOG.
# Nothing started here may keep a lock: fds 8 and 9 are closed for each.
#   stop_server DIR LOG
stop_server() {
  local attempt
  [ -d "$1" ] || return 0
  for attempt in 1 2 3 4 5; do
    WINEPREFIX=$1 wineserver -k >>"$2" 2>&1 </dev/null 8>&- 9>&- || true
    WINEPREFIX=$1 timeout 20 wineserver -w >>"$2" 2>&1 </dev/null 8>&- 9>&- && return 0
  done
  echo "wine_run.sh: the server of $1 is still on after $attempt kills" >&2
  return 1
}

if [ "${1:-}" = --stop ]; then
  stop_server "$WINEPREFIX" /dev/null
  exit
fi

here=$(dirname "${BASH_SOURCE[0]}")
# Whether DIR is a prefix or template made whole, as this script makes one
# now (made_by, below).
#   ready DIR
ready() { [ "$(cat "$1/.quorvane-ready" 2>/dev/null)" = "$made_by" ]; }
# Marks DIR as made whole: the mark comes last.
#   mark_ready DIR
mark_ready() { echo "$made_by" >"$1/.quorvane-ready"; }

# A half-made prefix at DIR, from an interrupted run, goes with its server.
#   discard_half_made DIR
discard_half_made() {
  stop_server "$1" "$log"
  rm -rf "$1"
}

# Makes a fresh prefix at DIR, leaving no server running.
#   fresh_prefix DIR
fresh_prefix() {
  discard_half_made "$1"
  WINEPREFIX=$1 wineboot -i >>"$log" 2>&1 </dev/null 8>&- 9>&-
  # A crashing test program must end, not wait on a crash dialog.
  WINEPREFIX=$1 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$log" 2>&1 </dev/null 8>&- 9>&-
  # Wine's display driver that needs no display: a program that makes
  # windows, as a setup's hidden wizard does, makes them then too.
  WINEPREFIX=$1 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
    >>"$log" 2>&1 </dev/null 8>&- 9>&-
  stop_server "$1" "$log"
}

# The fresh prefix of PREFIX's architecture that the prefixes of one build
# tree are copied from, in the folder named wine that holds them; none for
# a prefix outside such a folder. Build trees that share their fresh
# prefixes name the folder that holds them in QUORVANE_WINE_TEMPLATES.
#   template_of PREFIX
template_of() {
  if [ -n "${QUORVANE_WINE_TEMPLATES:-}" ]; then
    echo "$QUORVANE_WINE_TEMPLATES/$(basename "$1")"
    return
  fi
  local folder=$1
  while [ "$folder" != / ] && [ "$(basename "$folder")" != wine ]; do folder=$(dirname "$folder"); done
  [ "$folder" = / ] || echo "$folder/.templates/$(basename "$1")"
}

# A template made at DIR: a fresh prefix whose files of Wine's own in its
# drive C, most of its 1.3 GB, are cut to their headers (placeholders.py),
# which is all Wine reads of them before it loads its own. Its copies are
# then a few tens of megabytes, and each is whole: no prefix shares a file
# with another or with its template, so no program, even as root, writes
# what another prefix has, and none needs a mount.
#   make_template DIR
make_template() {
  fresh_prefix "$1"
  python3 "$here/placeholders.py" "$1" >>"$log" </dev/null 8>&- 9>&-
  mark_ready "$1"
}

# What a template, and so each copy of it, follows from: how this script
# makes one and the settings Wine runs with, placeholders.py, and Wine
# itself. Their ready mark holds it, so that one made otherwise is made
# again; a change to how programs are run makes none again.
made_by=$({ declare -f fresh_prefix make_template; echo "$WINEDEBUG $WINEDLLOVERRIDES"
            cat "$here/placeholders.py"; wine --version; } | sha256sum)
made_by=${made_by%% *}

# PREFIX made a copy of TEMPLATE, as fresh as it. The ready mark comes
# last, so a copy cut short is never taken for a prefix.
#   copy_prefix TEMPLATE PREFIX
copy_prefix() {
  discard_half_made "$2"
  mkdir -p "$2"
  tar -C "$1" --exclude=./.quorvane-ready -cf - . | tar -C "$2" -xf -
  mark_ready "$2"
}

{
  flock 9
  log="$WINEPREFIX.log"
  if ! ready "$WINEPREFIX"; then
    template=$(template_of "$WINEPREFIX")
    if [ -z "$template" ]; then
      fresh_prefix "$WINEPREFIX"
      mark_ready "$WINEPREFIX"
    else
      mkdir -p "$(dirname "$template")"
      {
        flock 8
        ready "$template" || make_template "$template"
      } 8>"$template.lock"
      copy_prefix "$template" "$WINEPREFIX"
    fi
  fi
  if [ "${1:-}" = --make ]; then
    # Newer than what it follows from, for the build that asked.
    touch "$WINEPREFIX/.quorvane-ready"
    exit 0
  fi
  # A persistent server (stopped by --stop, or a while after the last
  # program) spares every program the start of a new one. One started here
  # is seen up, with a program of Wine's own, before any other program
  # comes to it; one that runs already (which -p60 fails on) was.
  # Nothing started here may keep the lock: fd 9 is closed for each.
  if wineserver -p60 >>"$log" 2>&1 </dev/null 9>&-; then
    wine cmd /c exit >>"$log" 2>&1 </dev/null 9>&-
  fi
} 9>"$WINEPREFIX.lock"

# Anything the program starts that stays on (Wine starts its desktop process
# on demand) then holds these files, not the caller's pipe.
output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
# A GoogleTest program reports its results to a file here, unless its
# caller has it report them elsewhere.
[ -n "${GTEST_OUTPUT:-}" ] || export GTEST_OUTPUT="xml:Z:${output//\//\\}\\results.xml"
# Runs the program; its status in status.
run_program() {
  status=0
  wine "$@" >"$output/out" 2>"$output/err" </dev/null || status=$?
}
run_program "$@"
# Wine's own crash at the end, as the opening comment says: once more.
if [ "$status" -eq 139 ] && [ ! -s "$output/err" ] &&
   python3 "$here/results_passed.py" "$output/results.xml" >/dev/null 2>&1 </dev/null; then
  echo "wine_run.sh: Wine died by a segmentation fault after the program ended, its results written and every test passed; running it again" >&2
  run_program "$@"
fi
cat "$output/out"
cat "$output/err" >&2
exit "$status"
