#!/usr/bin/env bash
# Deletes each PATH with all below it, by its real path through any link,
# never while anything is mounted at or below it, and never beyond its own
# file system: what is mounted in a tree, a bind mount of the same file
# system among them, is someone else's. Exits 1, naming each PATH it did
# not delete whole.
#   scripts/remove_tree.sh PATH...
set -euo pipefail

# Whether anything is mounted at or below PATH, a real path as the mount
# table names them, in this namespace. The mount table writes a blank, a
# tab, a line feed and a backslash in octal; PATH reaches awk through its
# environment, where no escape is read.
mounted_below() {
  path=$1 awk '
    BEGIN { path = ENVIRON["path"] }
    {
      point = $2
      gsub(/\\040/, " ", point); gsub(/\\011/, "\t", point); gsub(/\\012/, "\n", point)
      gsub(/\\134/, "\\", point)
      if (point == path || index(point, path "/") == 1) found = 1
    }
    END { exit !found }' /proc/self/mounts
}

status=0
for given in "$@"; do
  path=$(realpath -m -- "$given")
  if mounted_below "$path"; then
    echo "remove_tree.sh: something is still mounted below $given: not deleting it" >&2
    status=1
  elif ! rm -rf --one-file-system -- "$path"; then
    echo "remove_tree.sh: could not delete all of $given" >&2
    status=1
  fi
done
exit "$status"
