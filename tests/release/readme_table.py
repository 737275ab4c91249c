#!/usr/bin/env python3
"""Checks that the release README's table of the zip's files names every
file the zip holds (but the README itself), each by its path or by a folder
above it, in backticks, in one unbroken Markdown table: a row cut off from
the table by a paragraph no longer renders as a row.

  readme_table.py UNPACKED_ZIP"""
import pathlib
import re
import sys


def table_rows(readme):
    """The rows of the table whose header is "| file | what it is |"."""
    lines = readme.splitlines()
    start = lines.index("| file | what it is |")
    rows = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        rows.append(line)
    return rows


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    unpacked = pathlib.Path(argv[1])
    named = set()
    for row in table_rows((unpacked / "README.md").read_text()):
        named.update(re.findall(r"`([^`]+)`", row.split("|")[1]))
    missing = []
    for path in sorted(p.relative_to(unpacked).as_posix() for p in unpacked.rglob("*") if p.is_file()):
        if path == "README.md":
            continue
        folders = [path.rsplit("/", depth)[0] + "/" for depth in range(1, path.count("/") + 1)]
        if path not in named and not any(f in named for f in folders):
            missing.append(path)
    if missing:
        sys.exit("the README's table of files does not name " + ", ".join(missing))


main(sys.argv)
