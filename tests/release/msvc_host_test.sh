#!/usr/bin/env bash
# A host linked by an MSVC-compatible linker, lld-link, against the
# release's Quorvane.lib and the system's import libraries only, with no C
# runtime, then run under Wine beside the release's Quorvane.dll.
#   msvc_host_test.sh WINE_RUN PREFIX CC LLD_LINK SYSTEM_LIB_DIR HOST_SOURCE UNPACKED OUT_DIR
set -euo pipefail
. "$(dirname "$0")/../support/check_helpers.sh"
arguments 8 "WINE_RUN PREFIX CC LLD_LINK SYSTEM_LIB_DIR HOST_SOURCE UNPACKED OUT_DIR" "$@"
wine_run=$1
prefix=$2
cc=$3
lld_link=$4
system_lib=$5
host_source=$6
unpacked=$7
out=$8

rm -rf "$out"
mkdir -p "$out"
"$cc" -c -O1 -DQUORVANE_HOST_NO_CRT -I"$unpacked/include" -fno-asynchronous-unwind-tables \
  -fno-stack-protector -mno-stack-arg-probe -fno-builtin -o "$out/release_host.obj" "$host_source"
# MinGW's system import libraries carry no SafeSEH data, hence /safeseh:no.
"$lld_link" /nologo /safeseh:no /subsystem:console /entry:HostEntry@0 /nodefaultlib \
  /out:"$out/msvc_host.exe" "$out/release_host.obj" "$unpacked/lib/Quorvane.lib" \
  "$system_lib/libkernel32.a" "$system_lib/libadvapi32.a" >"$out/link.log" 2>&1 ||
  { cat "$out/link.log"; exit 1; }
cp "$unpacked/bin/Quorvane.dll" "$out/"

"$(dirname "$0")/run_host.sh" "$wine_run" "$prefix" "$out/msvc_host.exe" "$out/run.txt"
