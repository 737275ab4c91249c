#!/usr/bin/env python3
"""The notices of what the kit's programs link, in one table.

  notices.py write LICENSE_OUT NOTICES_DIR PROJECT_LICENSE
      Writes the kit's LICENSE: Quorvane's licence, then what each program
      holds and where its notice is; copies each notice into NOTICES_DIR.
  notices.py check KIT_DIR MAP_DIR
      For every program in the unzipped kit, reads what it was linked from
      (MAP_DIR/NAME.map, the linker's map) and what it imports, and
      requires each part to be Quorvane's own, a part of Windows, or a part
      whose notice the kit's LICENSE names and holds."""
import os
import re
import shutil
import sys

# What a program may be linked from: each part, by where its files are, with
# the notice that covers it (None: Quorvane's own licence).
PARTS = [
    {
        "name": "GoogleTest",
        "licence": "BSD-3-Clause",
        "notice": "googletest.txt",
        "source": "/usr/share/doc/googletest/copyright",
        "files": re.compile(r"(^|/)libg(test|mock)(_main)?\.a$"),
    },
    {
        "name": "The MinGW-w64 runtime: its C runtime start-up and support code, "
                "the import libraries of Windows' DLLs, and winpthreads",
        "licence": "ZPL-2.1, public domain, and the permissive licences listed in the notice",
        "notice": "mingw-w64.txt",
        "source": "/usr/share/doc/mingw-w64-i686-dev/copyright",
        "files": re.compile(r"^/usr/i686-w64-mingw32/lib/"),
    },
    {
        "name": "GCC's runtime libraries: libgcc and libstdc++",
        "licence": "GPL-3.0 with the GCC Runtime Library Exception, which lets programs "
                   "linked with them be distributed under terms of their own",
        "notice": "gcc-runtime.txt",
        "source": "/usr/share/doc/gcc-mingw-w64-base/copyright",
        "files": re.compile(r"^/usr/lib/gcc/i686-w64-mingw32/"),
    },
]
# What the build makes of Quorvane's own sources: objects and libraries.
OWN = re.compile(r"^([^/].*/CMakeFiles/.*\.obj|([^/].*/)?lib(quorvane_\w+|Quorvane\.dll)\.a)$")
# Windows' own DLLs, which ship with every Windows the kit runs on.
WINDOWS_DLLS = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll", "version.dll"}


def write(license_out, notices_dir, project_license):
    os.makedirs(notices_dir, exist_ok=True)
    with open(project_license, encoding="utf-8") as ours:
        text = ours.read().rstrip("\n") + "\n"
    text += ("\n---\n\nThe test programs of this kit (the .exe files) also hold, linked into "
             "each of them:\n")
    for part in PARTS:
        shutil.copyfile(part["source"], os.path.join(notices_dir, part["notice"]))
        text += (f"\n- {part['name']}.\n  Licence: {part['licence']}.\n"
                 f"  Notice: notices/{part['notice']}\n")
    text += ("\nThey import only DLLs of Windows itself, and Quorvane.dll, whose licence is the "
             "one above.\n")
    with open(license_out, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def linked_from(map_path):
    """The archives and objects a program was linked from, as its map names
    them: the archive members pulled in, and the objects loaded."""
    inputs = set()
    with open(map_path, encoding="utf-8", errors="replace") as linker_map:
        for line in linker_map:
            member = re.match(r"^(\S+\.a)\((\S+)\)$", line.rstrip("\n"))
            if member:
                inputs.add(os.path.normpath(member.group(1)))
                continue
            loaded = re.match(r"^LOAD (\S+\.(o|obj))$", line.rstrip("\n"))
            if loaded:
                inputs.add(os.path.normpath(loaded.group(1)))
    return inputs


def part_of(path):
    for part in PARTS:
        if part["files"].search(path):
            return part
    return None


def check(kit, maps):
    import pefile  # only the check reads programs

    with open(os.path.join(kit, "LICENSE"), encoding="utf-8") as licence:
        license_text = licence.read()
    problems = []
    programs = sorted(name for name in os.listdir(kit) if name.endswith(".exe"))
    if not programs:
        problems.append("the kit holds no programs")
    for program in programs:
        name = program[:-len(".exe")]
        map_path = os.path.join(maps, name + ".map")
        if not os.path.exists(map_path):
            problems.append(f"{program}: no linker map at {map_path}")
            continue
        inputs = linked_from(map_path)
        if not inputs:
            problems.append(f"{program}: its map names nothing it was linked from")
        for path in sorted(inputs):
            part = part_of(path)
            if part is None:
                if not OWN.match(path):
                    problems.append(f"{program}: linked from {path}, which no notice covers")
                continue
            if part["name"] not in license_text or not os.path.exists(
                    os.path.join(kit, "notices", part["notice"])):
                problems.append(f"{program}: {part['name']} has no notice in the kit")
        for entry in getattr(pefile.PE(os.path.join(kit, program)), "DIRECTORY_ENTRY_IMPORT", []):
            dll = entry.dll.decode().lower()
            if dll not in WINDOWS_DLLS and dll != "quorvane.dll":
                problems.append(f"{program}: imports {dll}, neither Windows' own nor Quorvane's")
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print(f"{len(programs)} programs, each covered by the kit's notices")


if len(sys.argv) == 5 and sys.argv[1] == "write":
    write(*sys.argv[2:])
elif len(sys.argv) == 4 and sys.argv[1] == "check":
    check(*sys.argv[2:])
else:
    sys.exit(__doc__)
