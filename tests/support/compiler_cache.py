#!/usr/bin/env python3
"""The compiler cache of a tree, build/ccache, which the suite's builds of
that tree share: the three builds themselves, the release builds their
tests make, and the copies the table of planted faults builds. Each
compiler and each set of options has its own objects there.

  compiler_cache.py TREE COMMAND...   runs COMMAND with TREE's cache"""
import os
import pathlib
import sys


def cache_of(tree):
    return pathlib.Path(tree) / "build" / "ccache"


def settings(cache, base):
    """The environment that builds through ccache into CACHE. Paths below
    BASE are hashed relative to it, and the working folder not at all, so a
    copy of the tree elsewhere below BASE takes the same objects."""
    return {"CMAKE_C_COMPILER_LAUNCHER": "ccache", "CMAKE_CXX_COMPILER_LAUNCHER": "ccache",
            "CCACHE_DIR": str(cache), "CCACHE_BASEDIR": str(base), "CCACHE_NOHASHDIR": "1"}


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    tree = pathlib.Path(sys.argv[1]).resolve()
    os.execvpe(sys.argv[2], sys.argv[2:], dict(os.environ, **settings(cache_of(tree), tree)))
