#!/usr/bin/env python3
"""Applies each fault of the table (faults.py) alone, in a copy of the
tree, and requires the tests its row names to fail, each first with the
row's words: the evidence that every check of the suite can fail.

  plant.py SOURCE_DIR WORK_DIR [--jobs N] [--table FILE] [NAME...]

Each preset's rows share copies of the sources in WORK_DIR, each built once
and then rebuilt incrementally after each fault goes in and after it is
taken out again; the windows rows run side by side in up to N copies (2 by
default), the native rows, done in seconds, in half as many. The windows
copies share one release, made once. A copy is deleted when its rows are
done, unless one of them was not caught. With NAMEs, only those rows.
FILE is a table of the same form to take instead of faults.py (for the
runner's own test). A control row (its `control`) must come back not caught: each is one way
a lenient verdict would pass a fault it must not. Prints one line per row,
and exits 1 when a row was not caught or no longer applies, a control was
caught, or a copy could not be made or deleted, which it says at once."""
import argparse
import hashlib
import os
import pathlib
import queue
import re
import runpy
import shutil
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as tree
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import faults  # noqa: E402
import checks  # noqa: E402
from expect_failure import LOCATION, first_failure  # noqa: E402


def copy_tree(source, target):
    """The sources with their git history, as the work tree has them,
    without build output; the tools that install-deps.sh put in the
    tree's build folder are the tree's own."""
    # cp, not shutil.copytree: many copies made at once by threads of one
    # Python take seconds each.
    target.mkdir(parents=True)
    entries = [str(e) for e in sorted(source.iterdir()) if e.name not in ("build", "dist")]
    subprocess.run(["cp", "-a", "-t", str(target), *entries], check=True)
    tools = source / "build" / "tools"
    if tools.is_dir():
        (target / "build").mkdir()
        (target / "build" / "tools").symlink_to(tools)


STARTED = time.monotonic()
# The one remover of trees that may hold mounts (scripts/remove_tree.sh).
REMOVE_TREE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "remove_tree.sh"
# How each program reaches its prefix, in a tree: a fault in it outlives its
# row in the servers it started.
WINE_RUN = "tests/wine/wine_run.sh"


def remove_tree(path):
    """PATH deleted, never through a mount; raises with the remover's words
    when it is not deleted whole."""
    removed = subprocess.run([str(REMOVE_TREE), str(path)], capture_output=True, text=True)
    if removed.returncode != 0:
        raise RuntimeError(removed.stderr.strip() or f"{path} was not deleted")


def run(command, cwd, log, environment=None):
    """COMMAND's output into LOG, after a line that says when it started, so
    that a log shows where a copy's time went."""
    with open(log, "ab") as out:
        out.write(f"== {time.monotonic() - STARTED:.1f} s: {' '.join(command)}\n".encode())
        out.flush()
        return subprocess.call(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, env=environment)


def compiler_cache(source, work):
    """ccache for every build in the copies, the tests' own fresh builds of
    the release among them: the copies hold the same sources as SOURCE at
    the same places, so the build that filled the cache (the suite's own,
    when scripts/test.sh gives its cache) makes theirs mostly cache hits.
    No row's claim rests on building anew."""
    return {"CMAKE_C_COMPILER_LAUNCHER": "ccache", "CMAKE_CXX_COMPILER_LAUNCHER": "ccache",
            "CCACHE_DIR": os.environ.get("CCACHE_DIR") or str(work / "ccache"),
            "CCACHE_BASEDIR": os.path.commonpath([str(source), str(work)]),
            "CCACHE_NOHASHDIR": "1"}


# One copy is built whole at a time: each build takes every core already,
# and several whole builds at once run out of memory. The first copy of a
# preset fills the cache; the others, and the release, then build from it
# side by side. The windows copies, whose rows take the longest, are built
# first.
WHOLE_BUILD = threading.Lock()
FIRST_BUILT = {"native": threading.Event(), "windows": threading.Event()}
BUILT_BEFORE = {"native": "windows"}
# The release, made once from the sources before any fault: every copy
# builds the same bytes from the same sources, so the windows copies take it.
RELEASE_MADE = threading.Event()
RELEASE_FOLDERS = ("dist", "unpacked")


class Copy:
    """One copy of the tree, configured and built with PRESET; what it
    builds afterwards, the tests' own builds among them, takes a share of
    the cores, CORES."""

    def __init__(self, source, work, preset, index, cores):
        self.root = work / f"{preset}-{index}"
        self.preset = preset
        self.build = self.root / "build" / preset
        self.log = work / f"{preset}-{index}.log"
        remove_tree(self.root)
        copy_tree(source, self.root)
        self.log.write_bytes(b"")
        self.environment = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=str(cores),
                                **compiler_cache(source, work))
        self.release = work / "release"
        if index == 0:
            whole = dict(self.environment, CMAKE_BUILD_PARALLEL_LEVEL=str(len(os.sched_getaffinity(0))))
            if preset in BUILT_BEFORE:
                FIRST_BUILT[BUILT_BEFORE[preset]].wait()
            try:
                with WHOLE_BUILD:
                    self.ready = self.configure_and_build(whole)
            finally:
                FIRST_BUILT[preset].set()
            if preset == "windows":
                # package.sh builds in a folder of its own, beside this one.
                threading.Thread(target=self.make_release, args=(whole, work / "release.log")).start()
        else:
            FIRST_BUILT[preset].wait()
            self.ready = self.configure_and_build(self.environment)
        if preset == "windows":
            RELEASE_MADE.wait()
            self.ready = self.ready and self.take_release()

    def configure_and_build(self, environment):
        # Its release is made from the cache too (tests/release), and it
        # makes only the Wine prefixes its rows' tests use, when they first
        # do: the first of each architecture is more than a gigabyte.
        options = (["-DQUORVANE_RELEASE_FROM_CACHE=ON", "-DQUORVANE_MAKE_WINE_PREFIXES=OFF"]
                  if self.preset == "windows" else [])
        return (run(["cmake", "--preset", self.preset, *options], self.root, self.log, environment) == 0 and
                run(["cmake", "--build", str(self.build)], self.root, self.log, environment) == 0)

    def make_release(self, environment, log):
        """The release once, as the windows preset's fixture "release" leaves
        it for the rows whose tests use it without making it again, kept in
        WORK/release for the copies: one run of scripts/package.sh, the zips
        in dist and the release unpacked."""
        dist, unpacked = (self.release / folder for folder in RELEASE_FOLDERS)
        try:
            shutil.rmtree(self.release, ignore_errors=True)
            if run(["scripts/package.sh"], self.root, log, environment) == 0:
                shutil.copytree(self.root / "dist", dist)
                release_zip, = dist.glob("Quorvane-*-win32.zip")
                checks.unzip(release_zip, unpacked)
        finally:
            RELEASE_MADE.set()

    def take_release(self):
        """The release the first copy made, as if this copy had made it."""
        if not (self.release / RELEASE_FOLDERS[-1]).is_dir():
            return False
        for folder in RELEASE_FOLDERS:
            shutil.copytree(self.release / folder, self.build / "tests/release" / folder, symlinks=True)
        return True

    def refresh_release(self):
        """The release as made once, unpacked, with what the copy's build now
        installs; and its kit, with each of its programs and scripts that
        the copy's build has made anew since, and their sums: a fault in
        either reaches it without the release being made again."""
        unpacked = self.build / "tests/release/unpacked"
        if unpacked.is_dir():
            run(["cmake", "--install", str(self.build), "--prefix", str(unpacked)], self.root, self.log)
        kits = list((self.build / "tests/release/dist").glob("Quorvane-*-win32-tests.zip"))
        if not kits:
            return
        with zipfile.ZipFile(kits[0]) as old:
            entries = [(info, old.read(info)) for info in old.infolist()]
        changed = {}
        for info, data in entries:
            built = self.build / info.filename
            if "/" not in info.filename and built.is_file() and built.read_bytes() != data:
                changed[info.filename] = built.read_bytes()
        if not changed:
            return
        sums = []
        for info, data in entries:
            data = changed.get(info.filename, data)
            if info.filename != "SHA256SUMS":
                sums.append(f"{hashlib.sha256(data).hexdigest()}  {info.filename}\n")
        with zipfile.ZipFile(kits[0], "w", zipfile.ZIP_DEFLATED) as new:
            for info, data in entries:
                data = "".join(sums).encode() if info.filename == "SHA256SUMS" else changed.get(info.filename, data)
                new.writestr(info, data)

    def stop_servers(self):
        """The Wine servers of the copy's prefixes stopped: a server stays
        on after its programs, with the view of its prefix that the
        wine_run.sh that started it gave."""
        wine_run = self.root / WINE_RUN
        for ready in (self.build / "wine").glob("**/.quorvane-ready"):
            if ".templates" not in ready.parts:
                run([str(wine_run), str(ready.parent), "--stop"], self.root, self.log)

    def rebuild(self, log=None):
        return run(["cmake", "--build", str(self.build)], self.root, log or self.log,
                   self.environment) == 0

    def ctest(self, tests, results, environment=()):
        names = "|".join(re.escape(t) for t in tests)
        # The release made once serves every row but those that test its
        # making.
        kept = [] if self.preset != "windows" or "release_package" in tests else ["-FS", "release"]
        # gtest_discover_tests adds "  # GetParam() = ..." to a name.
        run(["ctest", "--test-dir", str(self.build), "-R", f"^({names})(  # .*)?$", *kept,
             "-j", str(len(tests)), "--output-junit", str(results), "--timeout", "900"], self.root, self.log,
            {**self.environment, **dict(environment)})


# The tests that take a row longest: those that run the kit, analyse
# sources, build the release again, run the runner or copy a template,
# each some 15 to 40 seconds where most take a few.
LONG_TESTS = re.compile(r"kit_(win64|win32|planted_failures)(_not_elevated)?|clang_tidy|"
                        r"release_signing(_pkcs11)?|release_build_info|bench_kit_seconds|"
                        r"planted_runner|wine_prefixes")


def rough_seconds(row):
    """About how long ROW's tests run, for the order rows are handed out in."""
    return 15 if any(LONG_TESTS.fullmatch(t) for t in row.tests) else 3


def outcomes(results):
    """Each test's status and output, from CTest's JUnit file."""
    found = {}
    if not results.exists():
        return found
    for case in tree.parse(results).getroot().iter("testcase"):
        output = "".join(e.text or "" for e in case.iter("system-out"))
        found[case.get("name").split("  # ")[0]] = (case.get("status"), output)
    return found


def first_message(test, lines):
    """What a failing test said first. A GoogleTest case (Suite.Test, the
    only names with a dot) reports each failure as it meets it: its first
    block. Any other test is a script that stops at its first failure and
    says why at its end, after whatever it showed of the programs it ran."""
    if "." in test.rsplit("/", 1)[-1]:
        return first_failure(lines) or ""
    return "\n".join(lines[-40:])


def verdict(row, found):
    """Why ROW was not caught, or None when every test failed as it must."""
    for test in row.tests:
        if test not in found:
            return f"{test} did not run"
        status, output = found[test]
        if status != "fail":
            return f"{test} {'passed' if status == 'run' else 'was not run (' + str(status) + ')'}"
        lines = output.replace("\r", "").splitlines()
        message = first_message(test, lines)
        missing = [w for w in row.words
                   if not any(one in message for one in (w if isinstance(w, tuple) else (w,)))]
        if missing:
            return f"{test} failed first without {missing!r}: {message[:400]!r}"
        if row.one_message and sum(1 for l in lines if LOCATION.match(l)) != 1:
            return f"{test} gave more than one failure"
    return None


def plant(copy, row, work):
    """Puts ROW's fault into COPY, runs its tests, and takes the fault out."""
    path = copy.root / row.file
    original = path.read_text()
    if original.count(row.old) != 1:
        return f"no longer applies: its text is in {row.file} {original.count(row.old)} times"
    path.write_text(original.replace(row.old, row.new))
    git = ["git", "-c", "user.name=planted", "-c", "user.email=planted@invalid"]
    if row.commit:
        run(git + ["commit", "-q", "-a", "-m", "planted: " + row.name], copy.root, copy.log)
    try:
        if row.build_fails:
            log = work / f"{row.name}.build.txt"
            log.unlink(missing_ok=True)
            if copy.rebuild(log):
                return "the copy builds with the fault"
            output = log.read_text(errors="replace")
            missing = [w for w in row.words if w not in output]
            return f"the build failed without {missing!r} (see {log})" if missing else None
        if not copy.rebuild():
            return f"the copy does not build with the fault (see {copy.log})"
        if copy.preset == "windows":
            copy.refresh_release()
        results = work / f"{row.name}.xml"
        results.unlink(missing_ok=True)
        copy.ctest(row.tests, results, row.environment)
        return verdict(row, outcomes(results))
    finally:
        if row.commit:
            run(git + ["reset", "-q", "--soft", "HEAD~1"], copy.root, copy.log)
            run(git + ["reset", "-q"], copy.root, copy.log)
        # The next row's rebuild and refresh make the copy whole again.
        path.write_text(original)
        if row.file == WINE_RUN:
            copy.stop_servers()


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("work", type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--table", type=pathlib.Path)
    parser.add_argument("names", nargs="*")
    arguments = parser.parse_intermixed_args(argv[1:])
    table = runpy.run_path(str(arguments.table))["ROWS"] if arguments.table else faults.ROWS
    rows = [r for r in table if not arguments.names or r.name in arguments.names]
    unknown = set(arguments.names) - {r.name for r in table}
    if unknown:
        sys.exit(f"no rows named {sorted(unknown)}")
    # Each test runs in its copy: a results file named relative to here
    # would land there.
    arguments.work = arguments.work.resolve()
    arguments.work.mkdir(parents=True, exist_ok=True)
    (arguments.work / "report.txt").write_text("")

    reports = {}
    lock = threading.Lock()

    copies = {"windows": arguments.jobs, "native": max(1, arguments.jobs // 2)}
    # The windows copies share the cores.
    cores = max(2, len(os.sched_getaffinity(0)) // arguments.jobs)

    broken = []

    def report_broken(problem):
        with lock:
            broken.append(problem)
            print(f"BROKEN COPY: {problem}", flush=True)

    def worker(preset, index, rows_left):
        try:
            copy = Copy(arguments.source.resolve(), arguments.work, preset, index, cores)
        except (OSError, RuntimeError, subprocess.SubprocessError) as error:
            # Said at once; the other copies, which may wait for this one,
            # go on without it and take its rows.
            report_broken(f"the {preset} copy {index} could not be made: {error}")
            FIRST_BUILT[preset].set()
            if preset == "windows":
                RELEASE_MADE.set()
            return
        all_caught = copy.ready
        while True:
            try:
                row = rows_left.get_nowait()
            except queue.Empty:
                # A copy is many gigabytes with its Wine prefixes: kept only
                # where a row of its own was not caught, to be looked into.
                if all_caught:
                    try:
                        remove_tree(copy.root)
                    except RuntimeError as error:
                        report_broken(f"the {preset} copy {index} could not be deleted: {error}")
                return
            started = time.monotonic()
            problem = "the copy did not build" if not copy.ready else plant(copy, row, arguments.work)
            # A control holds only where its copy works: a copy that did not
            # build shows nothing of the verdict.
            held = copy.ready and (problem is not None if row.control else problem is None)
            all_caught = all_caught and held
            with lock:
                reports[row.name] = (held, time.monotonic() - started)
                if row.control:
                    line = (f"control held: {row.name}: {problem}" if held else
                            f"CONTROL NOT RUN: {row.name}: {problem}" if not copy.ready else
                            f"CONTROL CAUGHT: {row.name}: a row that must not be caught was")
                else:
                    line = f"{'caught' if held else 'NOT CAUGHT'}: {row.name}{'' if held else ': ' + problem}"
                line = f"{line} ({reports[row.name][1]:.0f} s)"
                with open(arguments.work / "report.txt", "a") as report:
                    report.write(line + "\n")
                print(line, flush=True)

    threads = []
    # A preset without rows builds no copy for the others to wait for.
    for preset, built in FIRST_BUILT.items():
        if not any(r.preset == preset for r in rows):
            built.set()
    for preset in sorted({r.preset for r in rows}):
        rows_left = queue.Queue()
        # The longest rows first, so that the copies end together; last,
        # the rows that make the release anew, with their fault in it: a
        # copy that has run one keeps that release.
        mine = sorted((r for r in rows if r.preset == preset),
                      key=lambda r: ("release_package" in r.tests, -rough_seconds(r)))
        for row in mine:
            rows_left.put(row)
        for index in range(min(copies[preset], len(mine))):
            threads.append(threading.Thread(target=worker, args=(preset, index, rows_left)))
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    missed = [name for name, (held, _) in reports.items() if not held]
    print(f"{len(reports) - len(missed)} of {len(rows)} rows as they must be: planted faults caught, "
          "controls not")
    sys.exit(1 if missed or broken or len(reports) != len(rows) else 0)


if __name__ == "__main__":
    main(sys.argv)
