#!/usr/bin/env python3
"""Cuts each of Wine's own DLLs and programs in PREFIX's drive C to its
headers, in place: those of the system folders, and the programs,
side-by-side assemblies and drivers beside them. Wine marks the files it
puts there as its own ("Wine builtin DLL" in the DOS stub); when a program
loads one, Wine reads its headers, sees the mark and loads its installed
copy instead, so the rest of the file is never read. What is not marked
(code page tables, the hosts file), and what Wine reads as data rather
than loads (a theme), is left whole. Prints how many files it cut and the
bytes left.

  placeholders.py PREFIX"""
import pathlib
import struct
import sys

DRIVE_C = "drive_c"
# A theme's resources are read from its file, which is mapped as it is.
READ_AS_DATA = (".msstyles",)
MARK = b"Wine builtin DLL"
# Where the DOS stub holds the mark, and where the headers' size stands:
# e_lfanew, then the optional header's SizeOfHeaders, at the same place in
# 32- and 64-bit images.
MARK_OFFSET = 0x40
NEW_HEADER_OFFSET = 0x3C
SIZE_OF_HEADERS_OFFSET = 4 + 20 + 60


def headers_of_a_wine_file(data):
    """The headers of DATA when it is one of Wine's own images, else None."""
    if data[:2] != b"MZ" or data[MARK_OFFSET:MARK_OFFSET + len(MARK)] != MARK:
        return None
    (new_header,) = struct.unpack_from("<I", data, NEW_HEADER_OFFSET)
    if data[new_header:new_header + 4] != b"PE\0\0":
        return None
    (size,) = struct.unpack_from("<I", data, new_header + SIZE_OF_HEADERS_OFFSET)
    return data[:size] if 0 < size < len(data) else None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    prefix = pathlib.Path(sys.argv[1])
    cut = kept = 0
    for path in sorted((prefix / DRIVE_C).rglob("*")):
        if path.is_symlink() or not path.is_file():
            continue
        headers = None if path.suffix in READ_AS_DATA else headers_of_a_wine_file(path.read_bytes())
        if headers is not None:
            path.write_bytes(headers)
            cut += 1
        kept += path.stat().st_size
    print(f"placeholders.py: {cut} files of Wine's own cut to their headers; {kept} bytes left in {DRIVE_C}")
    if cut == 0:
        sys.exit(f"placeholders.py: no file of Wine's own found below {prefix}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
