#!/usr/bin/env python3
"""Every program in an unzipped kit has a manifest that asks for the level
asInvoker, so that Windows never takes it for a setup program nor
virtualizes its registry writes, and names Windows 10 and 11 among the
systems it supports, so that the version calls tell it the truth.

  manifest_check.py KIT_DIR"""
import os
import sys

import pefile

RT_MANIFEST = 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def manifest(path):
    pe = pefile.PE(path)
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in resources.entries if resources else []:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                entry = language.data.struct
                return pe.get_data(entry.OffsetToData, entry.Size).decode("utf-8")
    return None


def main(kit):
    problems = []
    programs = sorted(name for name in os.listdir(kit) if name.endswith(".exe"))
    for program in programs:
        text = manifest(os.path.join(kit, program))
        if text is None:
            problems.append(f"{program}: no manifest")
            continue
        if 'level="asInvoker"' not in text:
            problems.append(f"{program}: its manifest does not ask for asInvoker")
        if WINDOWS_10 not in text:
            problems.append(f"{program}: its manifest does not name Windows 10 and 11 as supported")
    for problem in problems:
        print(problem)
    if problems or not programs:
        sys.exit(1)
    print(f"{len(programs)} programs, each asking for asInvoker on the systems it supports")


if len(sys.argv) != 2:
    sys.exit(__doc__)
main(sys.argv[1])
