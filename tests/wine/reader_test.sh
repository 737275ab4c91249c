#!/usr/bin/env bash
# Wine's own reg.exe, a reader that shares no code with us, must see what
# the 32-bit host wrote through Quorvane.dll in the 64-bit view. On 64-bit
# Windows (VIEWS 2; reg.exe is then the 64-bit one) it must not see it in
# the 32-bit view; on 32-bit Windows (VIEWS 1) both are the one view.
#   reader_test.sh WINE_RUN PREFIX WRITE_TOOL VIEWS
set -euo pipefail
wine_run=$1
prefix=$2
write_tool=$3
views=$4
key='Software\QuorvaneReaderTest'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() { "$wine_run" "$prefix" "$@" >"$out/last.txt" 2>&1 </dev/null; }
fail() { echo "$1" >&2; cat "$out/last.txt" >&2; exit 1; }

# What an earlier, failed run may have left, in either view.
for view in 64 32; do
  run 'C:\windows\system32\reg.exe' delete "HKLM\\$key" /f /reg:$view || true
done
run "$write_tool" set "$key" Text 1 "seen by reg" || fail "set Text failed"
run "$write_tool" set "$key" Number 4 "1f" || fail "set Number failed"

run 'C:\windows\system32\reg.exe' query "HKLM\\$key" /reg:64 || fail "reg /reg:64 does not find the key"
tr -d '\r' <"$out/last.txt" >"$out/64.txt"
grep -Eq '^ +Text +REG_SZ +seen by reg$' "$out/64.txt" || fail "reg /reg:64 does not show Text"
grep -Eq '^ +Number +REG_DWORD +0x1f$' "$out/64.txt" || fail "reg /reg:64 does not show Number"

if [ "$views" = 2 ]; then
  if run 'C:\windows\system32\reg.exe' query "HKLM\\$key" /reg:32; then
    fail "reg /reg:32 finds the key: the value went to the 32-bit view"
  fi
else
  run 'C:\windows\system32\reg.exe' query "HKLM\\$key" /reg:32 ||
    fail "reg /reg:32 does not find the key in the one view"
fi

run "$write_tool" delete-key "$key" || fail "delete-key failed"
if run 'C:\windows\system32\reg.exe' query "HKLM\\$key" /reg:64; then
  fail "the key is still there after RegDBDelKey_64"
fi
echo "reg.exe saw what $views view(s) should show: 1 passed, 0 failed"
