#!/usr/bin/env python3
"""Zips a folder so that the same files give the same bytes: entries in
sorted order, one fixed timestamp, fixed permissions, no extra fields.

Usage: zip_tree.py FOLDER ZIP [REUSED_DIR]

With REUSED_DIR, a zip made before of the same files, by their names and
bytes, with this same script under the same Python and zlib, is copied
from there rather than made again: its bytes follow from those alone. The
zips it makes are stored there, the last used of them at most.
"""
import hashlib
import os
import pathlib
import shutil
import sys
import tempfile
import zipfile
import zlib

# The earliest time a zip can hold; what the files' own times were is not
# part of the release.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
REGULAR_FILE_0644 = (0o100644 << 16)
# A kit's zip is a few megabytes; a build packs few kinds of it.
STORED_AT_MOST = 10


def files_of(folder):
    """Each file below FOLDER as the zip names it, in the zip's order, with
    its bytes."""
    names = []
    for directory, _, files in os.walk(folder):
        for name in files:
            names.append(os.path.relpath(os.path.join(directory, name), folder).replace(os.sep, "/"))
    return [(name, pathlib.Path(folder, name).read_bytes()) for name in sorted(names)]


def write_zip(files, zip_path):
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name, data in files:
            entry = zipfile.ZipInfo(name, FIXED_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = REGULAR_FILE_0644
            entry.create_system = 3  # Unix, whatever system runs this
            archive.writestr(entry, data, compresslevel=9)


def made_of(files):
    """A name for the zip of FILES: everything its bytes follow from."""
    key = hashlib.sha256(pathlib.Path(__file__).read_bytes())
    key.update(f"\0{sys.version}\0{zlib.ZLIB_RUNTIME_VERSION}\0".encode())
    for name, data in files:
        key.update(f"{name}\0{len(data)}\0".encode() + hashlib.sha256(data).digest())
    return key.hexdigest() + ".zip"


def reuse_or_write(files, zip_path, reused):
    reused.mkdir(parents=True, exist_ok=True)
    stored = reused / made_of(files)
    if stored.is_file():
        shutil.copyfile(stored, zip_path)
        os.utime(stored)
        return
    write_zip(files, zip_path)
    with tempfile.NamedTemporaryFile(dir=reused, suffix=".partial", delete=False) as partial:
        shutil.copyfile(zip_path, partial.name)
    os.replace(partial.name, stored)
    by_use = sorted(reused.glob("*.zip"), key=lambda p: p.stat().st_mtime_ns, reverse=True)
    for unused in by_use[STORED_AT_MOST:]:
        unused.unlink()


def main(folder, zip_path, reused=None):
    files = files_of(folder)
    if reused is None:
        write_zip(files, zip_path)
    else:
        reuse_or_write(files, zip_path, pathlib.Path(reused))


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(*sys.argv[1:])
