#!/usr/bin/env bash
# The sample host must succeed and show its values in the 64-bit view: on
# 64-bit Windows in that view only, on 32-bit Windows in its one view,
# claiming no 32-bit view apart from it.
#   sample_host_test.sh WINE_RUN PREFIX SAMPLE_HOST VIEWS   (VIEWS: 2 or 1)
set -euo pipefail
wine_run=$1
prefix=$2
sample=$3
views=$4
key='HKLM\Software\Quorvane Sample'
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# What an earlier, failed run may have left, in either view.
for view in 64 32; do
  "$wine_run" "$prefix" 'C:\windows\system32\reg.exe' delete "$key" /f /reg:$view \
    >/dev/null 2>&1 </dev/null || true
done

status=0
"$wine_run" "$prefix" "$sample" >"$out.raw" 2>&1 </dev/null || status=$?
tr -d '\r' <"$out.raw" >"$out"
rm -f "$out.raw"
cat "$out"
[ "$status" -eq 0 ] || { echo "the sample host failed ($status)"; exit 1; }
grep -q '^  Text   in the 64-bit view: REG_SZ "hello, 64-bit world"$' "$out"
grep -q '^  Number in the 64-bit view: REG_DWORD 0x1f$' "$out"
if [ "$views" = 2 ]; then
  grep -q '^  Text   in the 32-bit view: not there (2)$' "$out"
  if grep -q 'one registry view' "$out"; then echo "it claims one view"; exit 1; fi
else
  grep -q '^  32-bit Windows has one registry view: the values are in it$' "$out"
  if grep -q 'in the 32-bit view' "$out"; then echo "it claims a 32-bit view"; exit 1; fi
fi
echo "the sample host told the truth about $views view(s): 1 passed, 0 failed"
