#!/usr/bin/env bash
# Both import libraries name Quorvane.dll and define the import symbol of
# each export as a 32-bit host's compiler refers to it.
#   import_libraries_test.sh LLVM_NM LIB_DIR
set -euo pipefail
. "$(dirname "$0")/../support/check_helpers.sh"
arguments 2 "LLVM_NM LIB_DIR" "$@"
nm=$1
lib=$2
for library in Quorvane.lib libQuorvane.dll.a; do
  symbols=$("$nm" --defined-only "$lib/$library" 2>/dev/null)
  for export in RegDBSetKeyValue_64 RegDeleteValue_64 RegDBDelKey_64; do
    grep -Eq " __imp__${export}\$" <<<"$symbols" ||
      { echo "$library lacks __imp__$export"; exit 1; }
  done
  grep -aq 'Quorvane\.dll' "$lib/$library" || { echo "$library does not name Quorvane.dll"; exit 1; }
  # Nothing else: no stdcall-decorated names, no fourth export.
  count=$(grep -Ec ' __imp__' <<<"$symbols")
  [ "$count" -eq 3 ] || { echo "$library has $count import symbols, not 3"; exit 1; }
done
