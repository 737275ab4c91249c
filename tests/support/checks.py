"""What the checks written in Python share: their arguments, a copy of the
sources, and running a program with its output in a file, as Wine's must
be read (a wine server outlives its program and would hold a pipe open)."""
import hashlib
import os
import pathlib
import subprocess
import sys
import time
import zipfile


def arguments(doc, names):
    """The command line's arguments by NAMES, or the usage from DOC and exit
    code 2; the rest of sys.argv is left for unittest."""
    if len(sys.argv) < 1 + len(names):
        print(doc)
        sys.exit(2)
    given = dict(zip(names, sys.argv[1:1 + len(names)]))
    del sys.argv[1:1 + len(names)]
    # What a check prints comes before the failure unittest writes to stderr,
    # so that a failure ends the output, however CTest captures it.
    sys.stdout.reconfigure(line_buffering=True)
    return given


def mode_arguments(doc, modes):
    """For a check run in one of several modes: MODES maps each mode to its
    argument names and its test case. The arguments of the mode sys.argv[1]
    names, by name, and its test case; or the usage from DOC and exit code 2."""
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode not in modes:
        print(doc)
        sys.exit(2)
    del sys.argv[1]
    names, test_case = modes[mode]
    return arguments(doc, names), test_case


def run_to_file(command, output, **options):
    """Runs COMMAND with its input from nothing and its output and errors
    into the file OUTPUT; gives the exit code and the output, without the
    carriage returns of Windows programs."""
    output = pathlib.Path(output)
    with open(output, "wb") as out:
        code = subprocess.call(command, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.STDOUT, **options)
    return code, output.read_bytes().decode(errors="replace").replace("\r", "")


def windows_path(path):
    """PATH as a Windows program under Wine names it."""
    return "Z:" + str(path).replace("/", "\\")


def copy_sources(source, target):
    """The tree at SOURCE, without its build output and its history, at
    TARGET: what a fresh copy of the sources holds."""
    pathlib.Path(target).mkdir(parents=True, exist_ok=True)
    pack = subprocess.Popen(["tar", "-C", str(source), "--exclude=./build", "--exclude=./.git",
                             "--exclude=./dist", "-cf", "-", "."], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-C", str(target), "-xf", "-"], stdin=pack.stdout, check=True)
    pack.stdout.close()
    if pack.wait() != 0:
        raise RuntimeError(f"could not copy {source}")


def package(copy, log, *arguments, environment=None):
    """scripts/package.sh with ARGUMENTS in the copy of the sources COPY,
    its output into LOG; gives its exit code and its output."""
    return run_to_file(["scripts/package.sh", *arguments], log, cwd=copy, env=environment)


def sums_check(folder):
    """SHA256SUMS in FOLDER lists every other file below FOLDER, each with
    its sum."""
    folder = pathlib.Path(folder)
    listed = set()
    for line in (folder / "SHA256SUMS").read_text().splitlines():
        digest, name = line.split("  ", 1)
        listed.add(name)
        if hashlib.sha256((folder / name).read_bytes()).hexdigest() != digest:
            return False
    files = {str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file()}
    return listed == files - {"SHA256SUMS"}


def share_cores(count):
    """The builds of the next COUNT package.sh runs, made at once, share the
    cores this test may use (CMAKE_BUILD_PARALLEL_LEVEL, or all the
    machine's): each on its own would take them all, and many whole builds
    at once run out of memory."""
    cores = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or len(os.sched_getaffinity(0)))
    os.environ["CMAKE_BUILD_PARALLEL_LEVEL"] = str((cores + count - 1) // count)


class Wine:
    """Programs in the Wine prefix PREFIX, through the suite's WINE_RUN, each
    with its output in a file in OUT."""

    def __init__(self, wine_run, prefix, out, environment=None):
        self.wine_run, self.prefix, self.out = wine_run, prefix, pathlib.Path(out)
        self.environment = environment

    def run(self, *command, output="run.txt"):
        return run_to_file([self.wine_run, self.prefix, *command], self.out / output,
                           env=self.environment)

    def start(self, *command, output):
        """COMMAND started, with its output into the file OUTPUT in OUT: the
        running process, for a caller that stops it."""
        with open(self.out / output, "wb") as out:
            return subprocess.Popen([self.wine_run, self.prefix, *command], stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, env=self.environment)

    def reg(self, *arguments):
        """reg.exe with ARGUMENTS: its exit code and its output."""
        return self.run("C:\\windows\\system32\\reg.exe", *arguments, output="reg.txt")

    def delete_in_both_views(self, *keys):
        for key in keys:
            for view in ("64", "32"):
                self.reg("delete", key, "/f", f"/reg:{view}")


def read_from_zip(zip_path, name):
    """The bytes of the file NAME in the zip ZIP_PATH."""
    with zipfile.ZipFile(zip_path) as archive:
        return archive.read(name)


def unzip(zip_path, folder):
    """ZIP_PATH unpacked into FOLDER as unzip does it: each file with the time
    the zip gives it, not the time of unpacking. A build that installs over
    the unpacked files then sees every file it changes as newer."""
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(folder)
        for info in archive.infolist():
            stamp = time.mktime(info.date_time + (0, 0, -1))
            os.utime(pathlib.Path(folder) / info.filename, (stamp, stamp))
