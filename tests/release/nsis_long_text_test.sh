#!/usr/bin/env bash
# The longest texts an NSIS string holds, through the release's NSIS include
# in a Unicode installer run silently under Wine: as a value, a value's name
# and a key path, each read back the same through the wide API; and a text
# just long enough to need the include's own conversion. Then the
# same installer without the manifest that makes UTF-8 its code page, as on
# a Windows before 10 version 1903: every macro refuses with 1113 and
# nothing is written. Last, an installer in its ANSI code page, Windows-1252,
# whose accented texts must arrive in that code page, long ones too.
#   nsis_long_text_test.sh WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 5 "WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR" "$@"
wine_run=$1
prefix=$2
include=$3
dll=$4
out=$5
keys=('HKLM\Software\Quorvane Long Text' 'HKLM\Software\QL')
rows=(Ascii1023 Utf8Bytes1024 Cyrillic1000 Cjk1000 Cjk1023 OutsideTheBmp511)

rm -rf "$out"
mkdir -p "$out"

# Builds and runs the installer in OUT_DIR/MODE, with makensis's further
# arguments, and requires each of its lines to match the same line of
# EXPECTED, a regular expression each.
#   run_installer MODE EXPECTED [makensis arguments...]
run_installer() {
  local mode=$1 expected=$2 folder=$out/$1 line number=0
  shift 2
  mkdir -p "$folder"
  makensis -V2 -WX -X"!addincludedir $include" -DQUORVANE_DLL_SOURCE="$dll" \
    -DOUTFILE="$folder/long_text.exe" "$@" "$(dirname "$0")/long_text/long_text.nsi" \
    >"$folder/makensis.log" 2>&1 || { cat "$folder/makensis.log"; fail "makensis failed ($mode)"; }
  "$wine_run" "$prefix" "$folder/long_text.exe" /S >"$folder/run.txt" 2>&1 </dev/null ||
    { cat "$folder/run.txt"; fail "the installer failed ($mode)"; }
  tr -d '\r' <"$folder/long_text.txt" >"$folder/results.txt"
  cat "$folder/results.txt"
  printf '%s\n' "$expected" >"$folder/expected.txt"
  [ "$(wc -l <"$folder/results.txt")" -eq "$(wc -l <"$folder/expected.txt")" ] ||
    fail "$(wc -l <"$folder/results.txt") lines, where $(wc -l <"$folder/expected.txt") were expected ($mode)"
  while IFS= read -r line; do
    number=$((number + 1))
    [[ "$line" =~ ^$(sed -n "${number}p" "$folder/expected.txt")$ ]] ||
      fail "line $number ($mode): \"$line\", expected \"$(sed -n "${number}p" "$folder/expected.txt")\""
  done <"$folder/results.txt"
}

# The lines of every row, each call giving CODE and reading back READ, and
# each long key path KEY (whole, or refused by a system that takes none so
# long); then the key path every system takes, SHORT_KEY.
expected_rows() {
  local row
  for row in "${rows[@]}"; do
    printf '%s value %s, read back %s\n%s name %s, read back %s\n%s name deleted %s\n' \
      "$row" "$1" "$2" "$row" "$1" "$2" "$row" "$1"
    printf '%s key (%s)\n' "$row" "$3"
  done
  printf 'Cjk350 value %s, read back %s\nCjk350 name %s, read back %s\nCjk350 name deleted %s\n' \
    "$1" "$2" "$1" "$2" "$1"
  printf 'Cjk240Key key %s\nstack as found\n' "$4"
}

delete_in_both_views "${keys[@]}"
run_installer utf8 "$(expected_rows 0 'the same' 'whole|refused, nothing written' whole)"
delete_in_both_views "${keys[@]}"

LC_ALL=en_US.UTF-8 run_installer without_manifest \
  "$(expected_rows 1113 different 'refused, nothing written' 'refused, nothing written')" \
  -DWITHOUT_UTF8_MANIFEST
for key in "${keys[@]}"; do
  for view in 64 32; do
    if reg query "$key" /reg:$view; then fail "a refusing installer wrote $key (/reg:$view)"; fi
  done
done

delete_in_both_views "${keys[@]}"
LC_ALL=en_US.UTF-8 run_installer ansi_code_page "$(for row in Accents100 Accents600; do
  printf '%s value 0, read back the same\n%s name 0, read back the same\n%s name deleted 0\n' \
    "$row" "$row" "$row"
done; echo 'stack as found')" -DANSI_CODE_PAGE
delete_in_both_views "${keys[@]}"
