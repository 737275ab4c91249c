"""Copies of the sources, and the release built in them, for the checks
written in Python."""
import os
import pathlib
import subprocess

from checks import run_to_file


def tree_files(source):
    """The files of the tree at SOURCE, relative to it, as its work tree has
    them: those git lists as tracked or new, none it ignores (build output,
    the interpreter's caches). What a copy of the tree takes, and what the
    table's kept verdicts follow from. None outside a git work tree."""
    listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode != 0:
        return None
    return sorted(set(listed.stdout.decode().split("\0")) - {""})


def copy_sources(source, target, with_history=False):
    """The tree at SOURCE at TARGET: what a fresh copy of the sources holds,
    its tree_files (outside git, all but build/ and dist/); with its git
    history when WITH_HISTORY."""
    pathlib.Path(target).mkdir(parents=True, exist_ok=True)
    files = tree_files(source)
    if files is None:
        names = ["."]
        left_out = [f"--exclude=./{p}" for p in ["build", "dist"] + ([] if with_history else [".git"])]
    else:
        # A file that git tracks and the work tree no longer has is not there.
        names = [n for n in files if os.path.lexists(os.path.join(source, n))]
        names += [".git"] if with_history else []
        left_out = []
    pack = subprocess.Popen(["tar", "-C", str(source), *left_out, "--null", "--files-from=-", "-cf", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    unpack = subprocess.Popen(["tar", "-C", str(target), "-xf", "-"], stdin=pack.stdout)
    pack.stdout.close()
    pack.stdin.write(b"".join(n.encode() + b"\0" for n in names))
    pack.stdin.close()
    if pack.wait() != 0 or unpack.wait() != 0:
        raise RuntimeError(f"could not copy {source}")


def package(copy, log, *arguments, environment=None):
    """scripts/package.sh with ARGUMENTS in the copy of the sources COPY,
    its output into LOG; gives its exit code and its output."""
    return run_to_file(["scripts/package.sh", *arguments], log, cwd=copy, env=environment)


def cores_shared(count):
    """The environment for the next COUNT package.sh runs, made at once,
    whose builds share the cores this test may use (CMAKE_BUILD_PARALLEL_LEVEL,
    or all the machine's): each on its own would take them all, and many
    whole builds at once run out of memory."""
    cores = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or len(os.sched_getaffinity(0)))
    return dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=str((cores + count - 1) // count))
