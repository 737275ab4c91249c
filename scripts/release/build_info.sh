# BUILD-INFO.txt, and the release's README and CHANGELOG as that build
# has them, sourced by scripts/release/pack.sh. It reads `signing`
# (pkcs12, pkcs11 or empty) and `scratch`, and calls `fail`.
#
# What the sources are: the commit that git archive wrote into
# release/BUILD-INFO.txt, or, in a clone, the one git gives; nothing of the
# machine or the time of the build, so that both give the same zips. A
# build of the commit that the tag vVERSION names, with nothing changed, is
# that release, dated with its commit's date; any other build is a
# development build, and says so.

# write_build_info VERSION STAGE KIT: BUILD-INFO.txt in both folders, and
# the papers in STAGE saying which build it is.
write_build_info() {
  local version=$1 stage=$2 kit=$3
  local template commit=unknown commit_date= refs= changed=no
  template=$(cat release/BUILD-INFO.txt)
  if [[ "$template" != *'$Format:'* ]]; then
    commit=$(sed -n 's/^commit: //p' <<<"$template")
    commit_date=$(sed -n 's/^commit date: //p' <<<"$template")
    refs=$(sed -n 's/^refs: //p' <<<"$template")
  else
    # A clone made by another user (a CI container's checkout) is still ours.
    # It is only read: not even git's index is written, as a refresh would
    # under a copy being taken of the tree.
    git() { command git --no-optional-locks -c safe.directory="$PWD" "$@"; }
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
      commit=$(git rev-parse HEAD)
      commit_date=$(git log -1 --format=%cI)
      refs=$(git tag --points-at HEAD | sed 's/^/tag: /' | paste -s -d , - | sed 's/,/, /g')
      [ -z "$(git status --porcelain)" ] || changed=yes
    fi
  fi
  local tag=v$version release_date kind at signature
  if [ "$commit" != unknown ] && [ "$changed" = no ] && [[ ", $refs, " == *", tag: $tag, "* ]]; then
    release_date=${commit_date%%T*}
    kind="release: $tag of $release_date"
  else
    release_date=
    at=${commit:0:12}
    [ "$commit" != unknown ] || at="an unknown commit"
    kind="development build of $version at $at, not a release"
  fi
  if [ -n "$signing" ]; then
    signature="Authenticode, SHA-256, with a key in a $([ "$signing" = pkcs12 ] && echo PKCS#12 file || echo PKCS#11 token)"
  else
    signature="none: Quorvane.dll is not signed"
    echo "package.sh: this build is not signed (--sign or --sign-pkcs11 signs it)"
  fi
  {
    printf 'Quorvane %s\n%s\n' "$version" "$kind"
    if [ "$commit" = unknown ]; then
      echo "commit: unknown (built from sources that are neither a git clone nor a git archive)"
    else
      printf 'commit: %s\ncommit date: %s\n' "$commit" "$commit_date"
    fi
    [ "$changed" = no ] || echo "changes not committed: yes"
    echo "signature: $signature"
  } >"$stage/BUILD-INFO.txt"
  cp "$stage/BUILD-INFO.txt" "$kit/BUILD-INFO.txt"
  # The release's own papers say which build it is: a development build's
  # README opens with it; a release's CHANGELOG entry gets its date.
  if [ -z "$release_date" ]; then
    { head -n 1 "$stage/README.md"
      printf '\n> **A %s.**\n' "$kind"
      tail -n +2 "$stage/README.md"; } >"$scratch/README.md"
    mv "$scratch/README.md" "$stage/README.md"
  else
    sed -i -e "s/^## \[$version\]\$/## [$version] - $release_date/" \
           -e '/^Not yet released: the entry is dated when the release is tagged\.$/,+1d' \
           "$stage/CHANGELOG.md"
    grep -q "^## \[$version\] - $release_date\$" "$stage/CHANGELOG.md" ||
      fail "CHANGELOG.md has no entry ## [$version] to date"
  fi
}
