"""What the checks of the scripts that run as root share: their arguments,
SOURCE_DIR OUT_DIR, and running only as root."""
import os
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402


def arguments():
    """SOURCE_DIR and OUT_DIR as paths, or (None, None) without them."""
    if len(sys.argv) != 3:
        return None, None
    return pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])


def main(usage, why_root, needs_mounts=False):
    """Runs the module's tests as root, and where NEEDS_MOUNTS, only where a
    mount namespace can be made; skipped (77) otherwise, saying WHY_ROOT or
    why there is no namespace."""
    if len(sys.argv) != 3:
        sys.exit(usage)
    if os.geteuid() != 0:
        print("skipped: " + why_root)
        sys.exit(77)
    if needs_mounts:
        checks.skip_without_mount_namespace(pathlib.Path(sys.argv[0]).name)
    unittest.main(module="__main__", argv=sys.argv[:1])
