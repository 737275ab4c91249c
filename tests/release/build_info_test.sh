#!/usr/bin/env bash
# One commit, one build: scripts/package.sh in a clone of the sources' HEAD,
# and in a git archive export of it run with no git to be had, must give
# the same zips byte for byte, whose BUILD-INFO.txt names that commit and
# its date. Skipped (77) where the sources are no git work tree.
#   build_info_test.sh SOURCE_DIR OUT_DIR
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 2 "SOURCE_DIR OUT_DIR" "$@"
source_dir=$1
out=$2
if ! command -v git >/dev/null || [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" != "$source_dir" ]; then
  echo "skipped: $source_dir is not a git work tree"
  exit 77
fi

rm -rf "$out"
mkdir -p "$out/export" "$out/no-git"
git clone -q --no-local "$source_dir" "$out/clone"
git -C "$source_dir" archive HEAD | tar -x -C "$out/export"
printf '#!/bin/sh\necho "git is not to be used here" >&2\nexit 127\n' >"$out/no-git/git"
chmod +x "$out/no-git/git"
package_in "$out/clone" "$out/clone.log" &
clone=$!
PATH="$out/no-git:$PATH" package_in "$out/export" "$out/export.log" &
export_run=$!
wait "$clone" || { cat "$out/clone.log"; fail "package.sh failed in the clone"; }
wait "$export_run" || { cat "$out/export.log"; fail "package.sh failed in the export"; }
if grep -q 'git is not to be used here' "$out/export.log"; then fail "package.sh called git in the export"; fi

for file in "$out/clone/dist/"*; do
  cmp "$file" "$out/export/dist/$(basename "$file")" ||
    fail "$(basename "$file") differs between a clone and an export of the same commit"
done
expected=$(git -C "$source_dir" log -1 --format='commit: %H%ncommit date: %cI')
info=$(unzip -p "$out/clone/dist/"Quorvane-*-win32.zip BUILD-INFO.txt | tail -n +2)
[ "$info" = "$expected" ] || fail "BUILD-INFO.txt says \"$info\", not \"$expected\""
echo "the same zips from a clone and from an export, naming $(git -C "$source_dir" rev-parse --short HEAD)"
