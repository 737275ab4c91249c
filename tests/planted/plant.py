#!/usr/bin/env python3
"""Applies each fault of the table (faults.py) alone, in a copy of the
tree, and requires the tests its row names to fail, each first with the
row's words: the evidence that every check of the suite can fail.

  plant.py SOURCE_DIR WORK_DIR [--jobs N] [--table FILE] [NAME...]

A plain client of the presets and CTest: each preset's rows share copies
of the sources in WORK_DIR, each configured and built once with that
preset and then rebuilt incrementally after each fault goes in and after
it is taken out again, where ctest runs the tests a row names, with the
fixtures CTest gives them, in the order the COST of their tests gives.
The windows rows run side by side in up to N copies (2 by default), the
native rows, done in seconds, in half as many. A copy is deleted when its
rows are done, unless one of them was not caught. With NAMEs, only those
rows.
A row as it must be is not planted again in the next run over the same
WORK_DIR while nothing it could depend on has changed (kept_verdicts.py).
FILE is a table of the same form to take instead of faults.py (for the
runner's own test). A control row (its `control`) must come back not
caught: each is one way a lenient verdict would pass a fault it must not.
Prints one line per row,
and exits 1 when a row was not caught or no longer applies, a control was
caught, or a copy could not be made or deleted, which it says at once."""
import argparse
import os
import pathlib
import re
import runpy
import signal
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as tree

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import checks  # noqa: E402
import compiler_cache  # noqa: E402
import ctest_listing  # noqa: E402
import faults  # noqa: E402
import kept_verdicts  # noqa: E402
import source_copies  # noqa: E402
from expect_failure import LOCATION, first_failure  # noqa: E402


def copy_tree(source, target):
    """The sources with their git history, as the work tree has them,
    without build output; the tools that install-deps.sh put in the
    tree's build folder are the tree's own."""
    source_copies.copy_sources(source, target, with_history=True)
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
# What a Wine template follows from beside: a fault in either makes
# templates of its own, which never take the place of the shared ones.
MAKES_TEMPLATES = (WINE_RUN, "tests/wine/placeholders.py")


def remove_tree(path):
    """PATH deleted, never through a mount; raises with the remover's words
    when it is not deleted whole."""
    removed = subprocess.run([str(REMOVE_TREE), str(path)], capture_output=True, text=True)
    if removed.returncode != 0:
        raise RuntimeError(removed.stderr.strip() or f"{path} was not deleted")


def servers_within(root, processes=pathlib.Path("/proc")):
    """The process ids of the Wine servers whose prefix lies below ROOT, as
    their environment names it: a server outlives its program, and may
    outlive its prefix's folder too. Only a server under this process's own
    root folder counts: one in a root beside it (a chroot's) may name a
    prefix by the same path. PROCESSES is where the system shows them."""
    root = pathlib.Path(root).resolve()
    own = os.stat("/")
    found = []
    for entry in processes.iterdir():
        try:
            if not entry.name.isdigit() or not (entry / "comm").read_text().startswith("wineserver"):
                continue
            # A server that has ended, and is not yet reaped, has no
            # environment to read.
            settings = (entry / "environ").read_bytes().split(b"\0")
            its_root = os.stat(entry / "root")
        except OSError:
            continue
        if (its_root.st_dev, its_root.st_ino) != (own.st_dev, own.st_ino):
            continue
        prefix = next((s[len(b"WINEPREFIX="):] for s in settings if s.startswith(b"WINEPREFIX=")), None)
        if prefix and pathlib.Path(os.fsdecode(prefix)).resolve().is_relative_to(root):
            found.append(int(entry.name))
    return found


def end_servers_within(root, log):
    """Each Wine server whose prefix lies below ROOT ended by its id, and
    waited for, each said in LOG: those a stop through their prefix missed,
    before ROOT is deleted."""
    left = servers_within(root)
    with open(log, "a") as out:
        for pid in left:
            out.write(f"== a Wine server of a prefix in {root} outlived its stop: process {pid} ended\n")
    signal_each(left, signal.SIGTERM)
    waited = time.monotonic()
    while left and time.monotonic() - waited < 30:
        time.sleep(0.2)
        left = [pid for pid in left if pid in servers_within(root)]
    signal_each(left, signal.SIGKILL)


def signal_each(pids, number):
    for pid in pids:
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            pass


def run(command, cwd, log, environment=None):
    """COMMAND's output into LOG, after a line that says when it started, so
    that a log shows where a copy's time went."""
    with open(log, "ab") as out:
        out.write(f"== {time.monotonic() - STARTED:.1f} s: {' '.join(command)}\n".encode())
        out.flush()
        return subprocess.call(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, env=environment)


def built_tree_settings(source, work):
    """What the copies take from SOURCE's own Windows build, where it has
    one, so that trying a row on a built tree needs no setting: its
    compiler cache, and its fresh Wine prefixes to copy theirs from. The
    environment's CCACHE_DIR and QUORVANE_WINE_TEMPLATES, when set, come
    first. The copies hold the same sources as SOURCE at the same places, so
    the build that filled the cache makes theirs mostly cache hits; no
    row's claim rests on building anew."""
    cache = compiler_cache.cache_of(source)
    settings = compiler_cache.settings(
        os.environ.get("CCACHE_DIR") or (cache if cache.is_dir() else work / "ccache"),
        os.path.commonpath([str(source), str(work)]))
    templates = (os.environ.get("QUORVANE_WINE_TEMPLATES") or
                 str(source / "build" / "windows" / "wine" / ".templates"))
    if pathlib.Path(templates).is_dir():
        settings["QUORVANE_WINE_TEMPLATES"] = templates
    return settings


# One copy is built whole at a time: each build takes every core already,
# and several whole builds at once run out of memory. The first copy of a
# preset fills the cache; the others then build from it side by side. The
# windows copies, whose rows take the longest, are built first.
WHOLE_BUILD = threading.Lock()
FIRST_BUILT = {"native": threading.Event(), "windows": threading.Event()}
BUILT_BEFORE = {"native": "windows"}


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
                                **built_tree_settings(source, work))
        if index == 0:
            whole = dict(self.environment, CMAKE_BUILD_PARALLEL_LEVEL=str(len(os.sched_getaffinity(0))))
            if preset in BUILT_BEFORE:
                FIRST_BUILT[BUILT_BEFORE[preset]].wait()
            try:
                with WHOLE_BUILD:
                    self.ready = self.configure_and_build(whole)
            finally:
                FIRST_BUILT[preset].set()
        else:
            FIRST_BUILT[preset].wait()
            self.ready = self.configure_and_build(self.environment)
        self.server_fixtures = []
        self.tests = self.inventory() if self.ready else {}

    def configure_and_build(self, environment):
        # Its release is made from the cache too (tests/release), and it
        # makes only the Wine prefixes its rows' tests use, when they first
        # do.
        options = (["-DQUORVANE_RELEASE_FROM_CACHE=ON", "-DQUORVANE_MAKE_WINE_PREFIXES=OFF"]
                  if self.preset == "windows" else [])
        return (run(["cmake", "--preset", self.preset, *options], self.root, self.log, environment) == 0 and
                run(["cmake", "--build", str(self.build)], self.root, self.log, environment) == 0)

    def stop_servers(self):
        """The Wine servers of the copy's prefixes stopped, and ended: a
        server stays on after its programs, and writes its prefix as it
        ends. A test's own prefixes are anywhere in the build tree, as
        wine_prefixes' are; a server whose prefix's folder is gone, or was
        never made whole, is ended by its id."""
        wine_run = self.root / WINE_RUN
        for ready in self.build.glob("**/.quorvane-ready"):
            if ".templates" not in ready.parts:
                run([str(wine_run), str(ready.parent), "--stop"], self.root, self.log)
        end_servers_within(self.root, self.log)

    def rebuild(self, log=None, configured_only=False):
        """The copy built again; or, CONFIGURED_ONLY, configured again and
        not built."""
        target = ["--target", "rebuild_cache"] if configured_only else []
        return run(["cmake", "--build", str(self.build), *target], self.root, log or self.log,
                   self.environment) == 0

    def inventory(self):
        """The tests CTest lists in the copy's build, by their full names;
        and the fixtures whose every cleanup stops a server, alone."""
        listing = self.root / f"{self.preset}-tests.json"
        tests = ctest_listing.listed(self.build, listing)
        ended = {f for t in tests for f in t.cleans_up}
        self.server_fixtures = sorted(f for f in ended if all(
            t.stops_a_server for t in tests if f in t.cleans_up))
        return {t.full_name: t for t in tests}

    def ctest(self, tests, results, environment):
        # Without the cleanups that only stop a Wine server: the copy's
        # servers stay up for its next row, and are stopped after a row that
        # changes how programs reach them, and when the copy ends.
        names = "|".join(re.escape(t.full_name) for t in tests)
        kept_up = "|".join(map(re.escape, self.server_fixtures))
        run(["ctest", "--test-dir", str(self.build), "-R", f"^({names})$",
             *(["--fixture-exclude-cleanup", f"^({kept_up})$"] if kept_up else []),
             "-j", str(len(tests)), "--output-junit", str(results), "--timeout", "900"], self.root, self.log,
            {**self.environment, **environment})


def resolved(row, inventory):
    """The tests of INVENTORY that ROW names, or the first of its names that
    names none."""
    tests = []
    for selector in row.tests:
        named = [t for t in inventory.values() if faults.selects(selector, t)]
        if not named:
            return selector, []
        tests += [t for t in named if t not in tests]
    return None, tests


class Rows:
    """The rows a preset's copies take, the costliest first by the COST
    CTest gives their tests, so that the copies end together. Put in order
    by the first copy to list its tests."""

    def __init__(self, rows):
        self.rows = list(rows)
        self.ordered = False
        self.lock = threading.Lock()

    def take(self, inventory):
        with self.lock:
            if not self.ordered:
                self.rows.sort(key=lambda row: -sum(t.cost for t in resolved(row, inventory)[1]))
                self.ordered = True
            return self.rows.pop(0) if self.rows else None


def outcomes(results):
    """Each test's status and output, from CTest's JUnit file."""
    found = {}
    if not results.exists():
        return found
    for case in tree.parse(results).getroot().iter("testcase"):
        output = "".join(e.text or "" for e in case.iter("system-out"))
        found[case.get("name")] = (case.get("status"), output)
    return found


def first_message(test, lines):
    """What a failing test said first: a GoogleTest case's first failure;
    the end of any other test, a script that stops at its first failure
    and says why after whatever it showed of the programs it ran, and of a
    GoogleTest case that stopped before it reported one."""
    return (first_failure(lines) if test.googletest else None) or "\n".join(lines[-40:])


def missing_words(row, text):
    """The words TEXT lacks: those of ROW's all_of it does not hold, and the
    whole of its any_of when it holds none of them."""
    missing = [w for w in row.all_of if w not in text]
    if row.any_of and not any(w in text for w in row.any_of):
        missing.append(list(row.any_of))
    return missing


def verdict(row, tests, found):
    """Why ROW was not caught, or None when every one of its TESTS failed as
    it must."""
    for test in tests:
        if test.full_name not in found:
            return f"{test.name} did not run"
        status, output = found[test.full_name]
        if status != "fail":
            return f"{test.name} {'passed' if status == 'run' else 'was not run (' + str(status) + ')'}"
        lines = output.replace("\r", "").splitlines()
        message = first_message(test, lines)
        missing = missing_words(row, message)
        if missing:
            return f"{test.name} failed first without {missing!r}: {message[:400]!r}"
        if row.one_message and sum(1 for l in lines if LOCATION.match(l)) != 1:
            return f"{test.name} gave more than one failure"
    return None


# Where no mount namespace can be made (a container's), the tests that need
# one skip: their rows are said to be not run here, and fail nothing.
MOUNTS_REFUSED = checks.mount_namespace_refused()


def not_run_here(row, inventory):
    """Why ROW cannot be run on this system, or None where it can."""
    if MOUNTS_REFUSED is None:
        return None
    needing = [t.name for t in resolved(row, inventory)[1] if checks.MOUNTS in t.labels]
    return f"{', '.join(needing)} needs a mount namespace: {MOUNTS_REFUSED}" if needing else None


def plant(copy, row, work):
    """Puts ROW's fault into COPY, runs its tests, and takes the fault out."""
    unnamed, tests = resolved(row, copy.tests)
    if unnamed is not None:
        return f"names no test that CTest lists in the {copy.preset} build: {unnamed!r}"
    # A row that names no test has the compiler for its check.
    build_fails = not row.tests
    commit = any(faults.CLONES in t.labels for t in tests)
    environment = dict(row.environment)
    for test in tests:
        for label in test.labels:
            environment.update(faults.NARROWED.get(label, ()))
    if row.file in MAKES_TEMPLATES:
        # CTest lists a changed program's tests anew by running it under
        # Wine: done now, the copy rebuilt whole after the row before, while
        # what makes the prefixes is whole.
        if not copy.rebuild():
            return f"the copy does not build without the fault (see {copy.log})"
        run(["ctest", "--test-dir", str(copy.build), "--show-only"], copy.root, copy.log, copy.environment)
        environment["QUORVANE_WINE_TEMPLATES"] = str(copy.root / "build" / "templates of its faults")
    path = copy.root / row.file
    original = path.read_text()
    if original.count(row.old) != 1:
        return f"no longer applies: its text is in {row.file} {original.count(row.old)} times"
    path.write_text(original.replace(row.old, row.new))
    git = ["git", "-c", "user.name=planted", "-c", "user.email=planted@invalid"]
    if commit:
        run(git + ["commit", "-q", "-a", "-m", "planted: " + row.name], copy.root, copy.log)
    try:
        if build_fails:
            log = work / f"{row.name}.build.txt"
            log.unlink(missing_ok=True)
            if copy.rebuild(log):
                return "the copy builds with the fault"
            output = log.read_text(errors="replace")
            missing = missing_words(row, output)
            return f"the build failed without {missing!r} (see {log})" if missing else None
        if not copy.rebuild(configured_only=row.configured_only):
            return f"the copy does not build with the fault (see {copy.log})"
        results = work / f"{row.name}.{copy.preset}.xml"
        results.unlink(missing_ok=True)
        copy.ctest(tests, results, environment)
        return verdict(row, tests, outcomes(results))
    finally:
        if commit:
            run(git + ["reset", "-q", "--soft", "HEAD~1"], copy.root, copy.log)
            run(git + ["reset", "-q"], copy.root, copy.log)
        # The next row's rebuild makes the copy whole again.
        path.write_text(original)
        if row.file in MAKES_TEMPLATES:
            copy.stop_servers()


def reported_as(row, preset):
    """The name ROW is reported by in PRESET's copies: once for each preset
    where it has two."""
    return row.name if len(row.presets) == 1 else f"{row.name} [{preset}]"


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("work", type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--table", type=pathlib.Path)
    parser.add_argument("names", nargs="*")
    arguments = parser.parse_intermixed_args(argv[1:])
    table = runpy.run_path(str(arguments.table))["ROWS"] if arguments.table else faults.ROWS
    table_file = arguments.table or pathlib.Path(faults.__file__)
    rows = [r for r in table if not arguments.names or r.name in arguments.names]
    unknown = set(arguments.names) - {r.name for r in table}
    if unknown:
        sys.exit(f"no rows named {sorted(unknown)}")
    # Each test runs in its copy: a results file named relative to here
    # would land there.
    arguments.work = arguments.work.resolve()
    arguments.work.mkdir(parents=True, exist_ok=True)
    (arguments.work / "report.txt").write_text("")
    state = kept_verdicts.run_state(arguments.source.resolve(), table_file)
    kept = kept_verdicts.saved(arguments.work, state)

    reports = {}
    # Each row reported, by name: whether it is as it must be, the row, its line.
    judged = {}
    not_run = []
    lock = threading.Lock()

    def report(name, row, held, line, seconds=0, said_after=""):
        # The verdict on ROW, reported as NAME: its LINE, said and noted,
        # with what is SAID_AFTER it.
        with lock:
            reports[name] = (held, seconds)
            judged[name] = (held and name not in not_run, repr(row), line)
            shown = line + said_after
            with open(arguments.work / "report.txt", "a") as report_file:
                report_file.write(shown + "\n")
            print(shown, flush=True)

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
            return
        all_caught = copy.ready
        while True:
            row = rows_left.take(copy.tests)
            if row is None:
                # No server of its prefixes may write into the copy once its
                # rows are done, least of all while it is deleted.
                copy.stop_servers()
                # A copy is gigabytes with its builds: kept only where a row
                # of its own was not caught, to be looked into.
                if all_caught:
                    try:
                        remove_tree(copy.root)
                    except RuntimeError as error:
                        report_broken(f"the {preset} copy {index} could not be deleted: {error}")
                return
            started = time.monotonic()
            name = reported_as(row, preset)
            unrunnable = copy.ready and not row.control and not_run_here(row, copy.tests)
            if unrunnable:
                with lock:
                    not_run.append(name)
                report(name, row, True, f"not run here: {name}: {unrunnable}")
                continue
            problem = "the copy did not build" if not copy.ready else plant(copy, row, arguments.work)
            # A control holds only where its copy works: a copy that did not
            # build shows nothing of the verdict.
            held = copy.ready and (problem is not None if row.control else problem is None)
            all_caught = all_caught and held
            if row.control:
                line = (f"control held: {name}: {problem}" if held else
                        f"CONTROL NOT RUN: {name}: {problem}" if not copy.ready else
                        f"CONTROL CAUGHT: {name}: a row that must not be caught was")
            else:
                line = f"{'caught' if held else 'NOT CAUGHT'}: {name}{'' if held else ': ' + problem}"
            seconds = time.monotonic() - started
            report(name, row, held, line, seconds, f" ({seconds:.0f} s)")

    threads = []
    # The rows each preset's copies plant: those not kept.
    left = {}
    for preset in sorted({p for r in rows for p in r.presets}):
        for row in (r for r in rows if preset in r.presets):
            name = reported_as(row, preset)
            line = kept_verdicts.line_of(kept, name, row)
            if line:
                report(name, row, True, line, said_after=" (kept: nothing it depends on has changed)")
            else:
                left.setdefault(preset, []).append(row)
    # A preset without rows builds no copy for the others to wait for.
    for preset, built in FIRST_BUILT.items():
        if preset not in left:
            built.set()
    planted = sum(len(r.presets) for r in rows)
    for preset, mine in left.items():
        rows_left = Rows(mine)
        for index in range(min(copies[preset], len(mine))):
            threads.append(threading.Thread(target=worker, args=(preset, index, rows_left)))
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    at_the_end = kept_verdicts.run_state(arguments.source.resolve(), table_file)
    if not kept_verdicts.save(arguments.work, state, at_the_end, judged):
        print("the tree or the run changed while the rows were planted: no verdict is kept for the next run")
    missed = [name for name, (held, _) in reports.items() if not held]
    print(f"{len(reports) - len(missed) - len(not_run)} of {planted} rows as they must be: planted faults "
          f"caught, controls not; {len(not_run)} not run here")
    sys.exit(1 if failed(reports, planted, broken) else 0)


def failed(reports, planted, broken):
    """Whether the run fails: a row not as it must be among REPORTS (held or
    not, by name), a copy BROKEN, or fewer reports than the PLANTED rows, as
    when a worker died or two rows share a name."""
    return any(not held for held, _ in reports.values()) or bool(broken) or len(reports) != planted


if __name__ == "__main__":
    main(sys.argv)
