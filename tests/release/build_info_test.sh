#!/usr/bin/env bash
# One commit, one build: scripts/package.sh in a clone of the sources' HEAD,
# and in a git archive export of it run with no git to be had, must give
# the same zips byte for byte, whose BUILD-INFO.txt calls them a
# development build of VERSION at that commit and names it and its date.
# The same commit tagged vVERSION, in a clone and in an export of that
# clone, is the release: both give the same zips again, whose BUILD-INFO.txt
# and CHANGELOG.md carry the commit's date and whose README calls it no
# development build. Skipped (77) where the sources are no git work tree.
#   build_info_test.sh SOURCE_DIR OUT_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/release_helpers.sh"
arguments 3 "SOURCE_DIR OUT_DIR VERSION" "$@"
source_dir=$1
out=$2
version=$3
if ! command -v git >/dev/null || [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" != "$source_dir" ]; then
  echo "skipped: $source_dir is not a git work tree"
  exit 77
fi

rm -rf "$out"
mkdir -p "$out/no-git"
printf '#!/bin/sh\necho "git is not to be used here" >&2\nexit 127\n' >"$out/no-git/git"
chmod +x "$out/no-git/git"
git clone -q --no-local "$source_dir" "$out/clone"
# The untagged build, even where the sources are the release.
git -C "$out/clone" tag -d "v$version" >/dev/null 2>&1 || true
git clone -q --no-local "$source_dir" "$out/tagged"
git -C "$out/tagged" tag "v$version"
for clone in clone tagged; do
  mkdir "$out/$clone-export"
  git -C "$out/$clone" archive HEAD | tar -x -C "$out/$clone-export"
done

pids=()
share_cores 4
for copy in clone tagged clone-export tagged-export; do
  if [[ "$copy" == *-export ]]; then
    PATH="$out/no-git:$PATH" package_in "$out/$copy" "$out/$copy.log" &
  else
    package_in "$out/$copy" "$out/$copy.log" &
  fi
  pids+=("$!:$copy")
done
for pid_copy in "${pids[@]}"; do
  wait "${pid_copy%%:*}" || { cat "$out/${pid_copy#*:}.log"; fail "package.sh failed in the ${pid_copy#*:}"; }
done
for copy in clone-export tagged-export; do
  if grep -q 'git is not to be used here' "$out/$copy.log"; then fail "package.sh called git in the $copy"; fi
done

for clone in clone tagged; do
  for file in "$out/$clone/dist/"*; do
    cmp "$file" "$out/$clone-export/dist/$(basename "$file")" ||
      fail "$(basename "$file") differs between a clone and an export of the same commit ($clone)"
  done
done

commit=$(git -C "$source_dir" rev-parse HEAD)
commit_date=$(git -C "$source_dir" log -1 --format=%cI)
day=${commit_date%%T*}
info() { unzip -p "$out/$1/dist/"Quorvane-*-win32.zip "$2"; }
signature='signature: none: Quorvane.dll is not signed'
expected="Quorvane $version
development build of $version at ${commit:0:12}, not a release
commit: $commit
commit date: $commit_date
$signature"
[ "$(info clone BUILD-INFO.txt)" = "$expected" ] ||
  fail "an untagged build's BUILD-INFO.txt says \"$(info clone BUILD-INFO.txt)\", not \"$expected\""
info clone README.md | grep -qxF "> **A development build of $version at ${commit:0:12}, not a release.**" ||
  fail "an untagged build's README does not call it a development build"
info clone CHANGELOG.md | grep -qx 'Not yet released: the entry is dated when the release is tagged\.' ||
  fail "an untagged build's CHANGELOG.md dates the entry"

expected="Quorvane $version
release: v$version of $day
commit: $commit
commit date: $commit_date
$signature"
[ "$(info tagged BUILD-INFO.txt)" = "$expected" ] ||
  fail "a tagged build's BUILD-INFO.txt says \"$(info tagged BUILD-INFO.txt)\", not \"$expected\""
if info tagged README.md | grep -q '^> \*\*A development build'; then
  fail "the release's README calls it a development build"
fi
info tagged CHANGELOG.md | grep -qx "## \[$version\] - $day" || fail "the release's CHANGELOG.md does not date its entry $day"
if info tagged CHANGELOG.md | grep -q 'Not yet released'; then fail "the release's CHANGELOG.md calls it not yet released"; fi
echo "the same zips from a clone and from an export, untagged and tagged v$version, of ${commit:0:12}"
