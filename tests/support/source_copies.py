"""Copies of the sources, and the release built in them, for the checks
written in Python."""
import os
import pathlib
import subprocess

from checks import run_to_file


def copy_sources(source, target, with_history=False):
    """The tree at SOURCE, as its work tree has it, without its build output,
    at TARGET: what a fresh copy of the sources holds; with its git history
    when WITH_HISTORY."""
    pathlib.Path(target).mkdir(parents=True, exist_ok=True)
    left_out = ["./build", "./dist"] + ([] if with_history else ["./.git"])
    pack = subprocess.Popen(["tar", "-C", str(source), *(f"--exclude={p}" for p in left_out),
                             "-cf", "-", "."], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-C", str(target), "-xf", "-"], stdin=pack.stdout, check=True)
    pack.stdout.close()
    if pack.wait() != 0:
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
