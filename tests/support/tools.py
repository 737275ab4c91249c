#!/usr/bin/env python3
"""Small tools the shell checks call, where the work is more than a command.

  tools.py flip-byte FILE OFFSET        turns every bit of the byte at OFFSET
  tools.py closed-port                  prints a local TCP port nothing listens on
  tools.py copy-sources SOURCE TARGET   a fresh copy of the sources (checks.py)"""
import pathlib
import socket
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import checks  # noqa: E402


def flip_byte(path, offset):
    with open(path, "r+b") as file:
        file.seek(offset)
        byte = file.read(1)
        if len(byte) != 1:
            sys.exit(f"{path} has no byte at {offset}")
        file.seek(offset)
        file.write(bytes([byte[0] ^ 0xFF]))


def closed_port():
    # A port the system just gave out and took back: nothing listens there.
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main(argv):
    if len(argv) == 4 and argv[1] == "flip-byte":
        flip_byte(argv[2], int(argv[3]))
    elif len(argv) == 2 and argv[1] == "closed-port":
        print(closed_port())
    elif len(argv) == 4 and argv[1] == "copy-sources":
        checks.copy_sources(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
