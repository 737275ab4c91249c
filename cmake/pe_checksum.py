#!/usr/bin/env python3
"""Writes the PE checksum into an image, as the Windows loader and
signing tools compute it; GNU ld leaves it 0.

Usage: pe_checksum.py IMAGE
"""
import struct
import sys


def checksum(image):
    """The 16-bit one's-complement sum of the image's words, plus its length.
    The checksum field must be zero in `image`."""
    total = 0
    for (word,) in struct.iter_unpack("<H", image + b"\0" * (len(image) % 2)):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(image)


def main(path):
    with open(path, "rb") as file:
        image = bytearray(file.read())
    (pe_offset,) = struct.unpack_from("<I", image, 0x3C)
    if image[pe_offset:pe_offset + 4] != b"PE\0\0":
        sys.exit("%s is not a PE image" % path)
    # Signature, then the 20-byte file header; CheckSum is at 64 in the optional header.
    checksum_offset = pe_offset + 4 + 20 + 64
    struct.pack_into("<I", image, checksum_offset, 0)
    struct.pack_into("<I", image, checksum_offset, checksum(bytes(image)))
    with open(path, "wb") as file:
        file.write(image)


if __name__ == "__main__":
    main(sys.argv[1])
