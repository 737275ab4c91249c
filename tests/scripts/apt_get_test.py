#!/usr/bin/env python3
"""The scripts' apt_get waits while another apt holds its locks, instead of
failing: here `apt-get update` over an empty set of sources, whose package
lists live in the test's own folder, while the test holds their lock for a
few seconds, as unattended upgrades or a second set-up would; and fails at once, with
apt's error, when apt fails for another reason.

  apt_get_test.py SOURCE_DIR OUT_DIR

Nothing of the system's apt is read or written but its configuration."""
import fcntl
import os
import subprocess
import threading
import time
import unittest

import as_root

SOURCE_DIR, OUT_DIR = as_root.arguments()
HELD = 4  # seconds


def apt_get(lists, *arguments, timeout=None):
    """The scripts' apt_get ARGUMENTS, with apt's lists in LISTS and its
    cache and sources in the test's folder."""
    return subprocess.run(
        ["bash", "-c", 'set -euo pipefail; . "$1"; shift; apt_get "$@"', "_",
         str(SOURCE_DIR / "scripts/apt_get.sh"), *arguments,
         f"-o=Dir::State::Lists={lists}", f"-o=Dir::Cache={OUT_DIR / 'cache'}",
         "-o=Dir::Etc::SourceList=/dev/null", f"-o=Dir::Etc::SourceParts={OUT_DIR / 'sources.list.d'}"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=timeout)


class AptGetWaitsForTheLock(unittest.TestCase):
    def test_a_failure_without_the_lock_held_fails_at_once(self):
        subprocess.run(["rm", "-rf", "--one-file-system", str(OUT_DIR)], check=True)
        (OUT_DIR / "cache/archives/partial").mkdir(parents=True)
        (OUT_DIR / "sources.list.d").mkdir()
        try:
            run = apt_get(OUT_DIR / "no lists", "update", "-qq", timeout=15)
        except subprocess.TimeoutExpired:
            self.fail("apt_get tried again after a failure that was not the lock's")
        self.assertNotEqual(run.returncode, 0, "apt_get passed with no lists folder")
        self.assertIn("E: ", run.stderr, "apt_get did not show apt's error")

    def test_update_waits_while_the_lists_are_locked(self):
        subprocess.run(["rm", "-rf", "--one-file-system", str(OUT_DIR)], check=True)
        lists = OUT_DIR / "lists"
        (lists / "partial").mkdir(parents=True)
        (OUT_DIR / "cache/archives/partial").mkdir(parents=True)
        (OUT_DIR / "sources.list.d").mkdir()
        lock = os.open(lists / "lock", os.O_RDWR | os.O_CREAT, 0o640)
        fcntl.lockf(lock, fcntl.LOCK_EX)
        release = threading.Timer(HELD, lambda: os.close(lock))
        release.start()
        started = time.monotonic()
        run = apt_get(lists, "update", "-qq")
        waited = time.monotonic() - started
        release.join()
        self.assertEqual(run.returncode, 0, "apt_get failed while the lock was held:\n" + run.stderr)
        self.assertGreaterEqual(waited, HELD - 0.5, "apt_get ended before the lock was let go")


if __name__ == "__main__":
    as_root.main(__doc__, "apt-get update needs root")
