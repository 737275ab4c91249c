"""What the checks of the scripts that run as root share: their arguments,
SOURCE_DIR OUT_DIR, and running only as root."""
import os
import pathlib
import sys
import unittest


def arguments():
    """SOURCE_DIR and OUT_DIR as paths, or (None, None) without them."""
    if len(sys.argv) != 3:
        return None, None
    return pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])


def main(usage, why_root):
    """Runs the module's tests as root; skipped (77) otherwise, saying WHY_ROOT."""
    if len(sys.argv) != 3:
        sys.exit(usage)
    if os.geteuid() != 0:
        print("skipped: " + why_root)
        sys.exit(77)
    unittest.main(module="__main__", argv=sys.argv[:1])
