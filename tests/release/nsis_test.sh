#!/usr/bin/env bash
# The example installer, built with makensis around the release's DLL and
# include, as a user builds it, and run silently under Wine: each result it records is the documented one,
# every text it wrote reads back the same, its stack is as it found it, and
# what it leaves is in the 64-bit view only.
#   nsis_test.sh WINE_RUN PREFIX NSIS_EXAMPLE_DIR UNPACKED_RELEASE OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 5 "WINE_RUN PREFIX NSIS_EXAMPLE_DIR UNPACKED_RELEASE OUT_DIR" "$@"
wine_run=$1
prefix=$2
example=$3
release=$4
out=$5
key='HKLM\Software\Quorvane NSIS Example'

rm -rf "$out"
mkdir -p "$out"
fail() { echo "$1"; tr -d '\r' <"$out/reg.txt"; exit 1; }
delete_in_both_views "$key"

makensis -V2 -WX -X"!addincludedir $release/nsis" -DQUORVANE_DLL_SOURCE="$release/bin/Quorvane.dll" \
  -DOUTFILE="$out/example.exe" "$example/example.nsi" >"$out/makensis.log" 2>&1 || { cat "$out/makensis.log"; exit 1; }
"$wine_run" "$prefix" "$out/example.exe" /S >"$out/run.txt" 2>&1 </dev/null ||
  { cat "$out/run.txt"; echo "the installer failed"; exit 1; }

tr -d '\r' <"$out/quorvane_example.txt" >"$out/results.txt"
cat "$out/results.txt"
expected='set InstallDir 0
set Build 0
set Hundred 0
set MinusOne 0
set Pending 0
delete parent 5
delete Step 0
delete Pending 0
delete Pending again -1
text UninstallString 0, read back the same
text OpenCommand 0, read back the same
text Quote 0, read back the same
text Apostrophe 0, read back the same
text AllQuotes 0, read back the same
text Dollars 0, read back the same
text LineBreaks 0, read back the same
text Empty 0, read back the same
text Longest 0, read back the same
longest is 1023 characters
text Unicode 0, read back the same
unicode key 0, its name read back the same
unicode value read back the same
stack as found'
[ "$(cat "$out/results.txt")" = "$expected" ] ||
  { echo "unexpected results; expected:"; echo "$expected"; diff <(echo "$expected") "$out/results.txt"; exit 1; }

reg query "$key" /reg:64 || fail "the key is not in the 64-bit view"
tr -d '\r' <"$out/reg.txt" >"$out/64.txt"
grep -Eq '^ +InstallDir +REG_SZ +C:\\Program Files\\Quorvane Example$' "$out/64.txt" ||
  fail "InstallDir is not the 64-bit Program Files folder"
grep -Eq '^ +Build +REG_DWORD +0x466$' "$out/64.txt" || fail "Build is not 0x466"
grep -Eq '^ +Hundred +REG_DWORD +0x64$' "$out/64.txt" || fail "Hundred is not 0x64"
grep -Eq '^ +MinusOne +REG_DWORD +0xffffffff$' "$out/64.txt" || fail "MinusOne is not 0xffffffff"
if reg query "$key\\Pending" /reg:64; then fail "the Pending key is still there"; fi
if reg query "$key" /reg:32; then fail "the installer wrote to the 32-bit view"; fi
reg delete "$key" /f /reg:64 || true
