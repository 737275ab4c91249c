#!/usr/bin/env python3
"""clang-tidy, with the tree's .clang-tidy files, over every source of the
tree that a build compiles. The build's own compile commands are used as
they are, except where they are MinGW-w64's GCC: there clang is told the
same target, and the cross compiler's own C++ headers, and is not given
the GCC options it lacks. Passes only when clang-tidy finds nothing.
QUORVANE_TIDY_SOURCES, if set, names the one source (relative to the tree)
to read, for a quick look at one change.

A source clang-tidy found nothing in is not read again while what it read
is the same: WORK_DIR/clean holds a mark for each such reading, named by a
hash of the source as preprocessed with its comments and its macros'
definitions (each header it includes, every NOLINT, and a macro that no
line expands, in it), the options, every .clang-tidy file of the tree, the
versions of clang-tidy and of the clang that preprocesses for it, and this
script itself. A source whose reading has no mark, or
that cannot be preprocessed, is read; one with findings is never marked.

  clang_tidy.py CLANG_TIDY SOURCE_DIR BUILD_DIR WORK_DIR"""
import concurrent.futures
import functools
import hashlib
import json
import os
import pathlib
import shlex
import subprocess
import sys

# Options of the builds that clang does not take: the DLL's code generation,
# and GCC's own analysis. They change no meaning of the source.
GCC_ONLY = {"-fno-tree-loop-distribute-patterns", "-mno-stack-arg-probe", "-fanalyzer"}
MINGW_TARGET = "i686-w64-mingw32"


@functools.lru_cache(maxsize=None)
def search_list(compiler):
    """The cross compiler's own #include <...> folders, in its order."""
    shown = subprocess.run([compiler, "-xc++", "-E", "-v", os.devnull], capture_output=True,
                           text=True).stderr.splitlines()
    start = shown.index("#include <...> search starts here:") + 1
    return [os.path.normpath(line.strip()) for line in shown[start:shown.index("End of search list.")]]


def for_clang(arguments):
    compiler = arguments[0]
    kept = [a for a in arguments[1:] if a not in GCC_ONLY]
    if MINGW_TARGET not in os.path.basename(compiler):
        return [compiler] + kept
    # clang finds MinGW-w64's C headers for the target itself, not its
    # compiler's C++ library.
    library = [f for f in search_list(compiler) if "/include/c++" in f]
    driver = "clang" if compiler.endswith("gcc") or "-gcc-" in compiler else "clang++"
    return [driver, "--target=" + MINGW_TARGET, "-nostdinc++"] + [
        o for f in library for o in ("-isystem", f)] + kept


def preprocessed(entry):
    """ENTRY's source as clang preprocesses it with its compile command, as
    clang-tidy reads it, with its comments and the definitions of its
    macros, which checks read too; None where it cannot be."""
    compiler = os.path.basename(entry["arguments"][0])
    driver = compiler if compiler.startswith("clang") else "clang++" if "++" in compiler else "clang"
    arguments, skip = [driver], False
    for argument in entry["arguments"][1:]:
        if skip or argument == "-c":
            skip = False
            continue
        skip = argument == "-o"
        if not skip:
            arguments.append(argument)
    run = subprocess.run(arguments + ["-E", "-CC", "-dD"], cwd=entry["directory"], capture_output=True)
    return run.stdout if run.returncode == 0 else None


def reading(entry, settings):
    """The name of ENTRY's reading with SETTINGS (the configurations and
    the tool's version), or None where its source cannot be preprocessed."""
    source = preprocessed(entry)
    if source is None:
        return None
    key = hashlib.sha256(settings)
    key.update(json.dumps(entry, sort_keys=True).encode() + b"\0" + source)
    return key.hexdigest()


def settings_of(clang_tidy, source):
    """What every reading depends on beside its source: the versions of the
    tool and of the clang that preprocesses for it, each .clang-tidy file of
    the tree, by its path, and how this script reads."""
    version = b"".join(subprocess.run([tool, "--version"], capture_output=True, check=True).stdout
                       for tool in (clang_tidy, "clang"))
    version += pathlib.Path(__file__).read_bytes()
    configurations = []
    for folder, folders, files in os.walk(source):
        if folder == str(source):
            folders[:] = [f for f in folders if f not in ("build", ".git")]
        configurations += [pathlib.Path(folder, ".clang-tidy")] if ".clang-tidy" in files else []
    configurations.sort()
    return version + b"".join(str(p).encode() + b"\0" + p.read_bytes() + b"\0" for p in configurations)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    clang_tidy, source, build, work = argv[1], pathlib.Path(argv[2]).resolve(), argv[3], argv[4]
    entries = []
    seen = set()
    only = os.environ.get("QUORVANE_TIDY_SOURCES")
    for entry in json.loads(pathlib.Path(build, "compile_commands.json").read_text()):
        file = pathlib.Path(entry["directory"], entry["file"]).resolve()
        inside = source in file.parents and source / "build" not in file.parents
        # A source built twice (the operations, also for GCC's analysis) is
        # read once.
        if not inside or file.suffix not in (".c", ".cpp") or str(file) in seen:
            continue
        if only and file != source / only:
            continue
        seen.add(str(file))
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        entries.append({"directory": entry["directory"], "file": str(file),
                        "arguments": for_clang(arguments)})
    if not entries:
        sys.exit(f"no sources of {source} in {build}/compile_commands.json")
    pathlib.Path(work).mkdir(parents=True, exist_ok=True)
    pathlib.Path(work, "compile_commands.json").write_text(json.dumps(entries, indent=1))

    clean = pathlib.Path(work, "clean")
    clean.mkdir(exist_ok=True)
    settings = settings_of(clang_tidy, source)

    def tidy(entry):
        name = reading(entry, settings)
        if name is not None and (clean / name).exists():
            return entry["file"], None, [], ""
        run = subprocess.run([clang_tidy, "--quiet", "-p", work, entry["file"]],
                             capture_output=True, text=True)
        found = [line for line in run.stdout.splitlines() + run.stderr.splitlines()
                 if "warning:" in line or "error:" in line]
        if name is not None and run.returncode == 0 and not found:
            (clean / name).touch()
        return entry["file"], run.returncode, found, run.stdout

    # Reading every source takes minutes of CPU: the suite's other tests,
    # which wait on Wine, go first. One source takes seconds.
    if not only:
        os.nice(10)
    failed = unchanged = 0
    with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        for file, code, found, output in pool.map(tidy, entries):
            if code is None:
                unchanged += 1
            elif code != 0 or found:
                failed += 1
                print(output if output.strip() else f"{file}: clang-tidy exited with {code}")
    print(f"clang-tidy: {len(entries)} sources, {failed} with findings, {unchanged} not read again: "
          "unchanged since they were found clean")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
