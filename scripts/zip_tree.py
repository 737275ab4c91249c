#!/usr/bin/env python3
"""Zips a folder so that the same files give the same bytes: entries in
sorted order, one fixed timestamp, fixed permissions, no extra fields.

Usage: zip_tree.py FOLDER ZIP
"""
import os
import sys
import zipfile

# The earliest time a zip can hold; what the files' own times were is not
# part of the release.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
REGULAR_FILE_0644 = (0o100644 << 16)


def main(folder, zip_path):
    names = []
    for directory, _, files in os.walk(folder):
        for name in files:
            names.append(os.path.relpath(os.path.join(directory, name), folder))
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name in sorted(names, key=lambda n: n.replace(os.sep, "/")):
            entry = zipfile.ZipInfo(name.replace(os.sep, "/"), FIXED_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = REGULAR_FILE_0644
            entry.create_system = 3  # Unix, whatever system runs this
            with open(os.path.join(folder, name), "rb") as file:
                archive.writestr(entry, file.read(), compresslevel=9)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
