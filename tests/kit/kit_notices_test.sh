#!/usr/bin/env bash
# The kit as it is zipped: its README and LICENSE are there, every program
# in it is covered by a notice in the LICENSE, for what it was linked from
# and what it imports, and each has its manifest; with a notice taken out,
# the check refuses it.
#   kit_notices_test.sh PYTHON KIT_ZIP MAP_DIR OUT_DIR   (PYTHON: one with pefile)
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
arguments 4 "PYTHON KIT_ZIP MAP_DIR OUT_DIR" "$@"
unzip_kit "$2" "$4"
for file in README.md LICENSE; do [ -s "$kit/$file" ] || fail "the kit has no $file"; done
grep -q 'Copyright (c) 2026 Quorvane Project' "$kit/LICENSE" || fail "the kit's LICENSE is not ours"
"$1" "$(dirname "$0")/notices.py" check "$kit" "$3"
# A kit whose LICENSE names a part, without that part's notice, is refused.
rm "$kit/notices/googletest.txt"
if "$1" "$(dirname "$0")/notices.py" check "$kit" "$3" >"$4/without-a-notice.txt"; then
  fail "the notices' check passed a kit without GoogleTest's notice"
fi
grep -q 'GoogleTest.* has no notice in the kit' "$4/without-a-notice.txt" ||
  { cat "$4/without-a-notice.txt"; fail "the notices' check did not name the missing notice"; }
"$1" "$(dirname "$0")/manifest_check.py" "$kit"
