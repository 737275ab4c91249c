#!/usr/bin/env bash
# The kit as it is zipped: its README and LICENSE are there, every program
# in it is covered by a notice in the LICENSE, for what it was linked from
# and what it imports, and each has its manifest.
#   kit_notices_test.sh PYTHON KIT_ZIP MAP_DIR OUT_DIR   (PYTHON: one with pefile)
set -euo pipefail
. "$(dirname "$0")/kit_helpers.sh"
arguments 4 "PYTHON KIT_ZIP MAP_DIR OUT_DIR" "$@"
unzip_kit "$2" "$4"
for file in README.md LICENSE; do [ -s "$kit/$file" ] || fail "the kit has no $file"; done
grep -q 'Copyright (c) 2026 Quorvane Project' "$kit/LICENSE" || fail "the kit's LICENSE is not ours"
"$1" "$(dirname "$0")/notices.py" check "$kit" "$3"
"$1" "$(dirname "$0")/manifest_check.py" "$kit"
