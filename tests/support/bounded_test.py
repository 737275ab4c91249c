#!/usr/bin/env python3
"""The bounds on every wait for a program under Wine (in_wine.py, over
checks.py), with a stand-in for wine_run.sh whose program leaves a process
of its own that stays on: a run still on after its bound is ended, with all
it started, and said hung, apart from a failure; and an interrupted run
whose process outlives its prefix's server is ended by its id, so that the
interrupt returns.

  bounded_test.py OUT_DIR"""
import os
import pathlib
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import checks  # noqa: E402
import in_wine  # noqa: E402

GIVEN = None
# As wine_run.sh PREFIX --stop, or PREFIX PROGRAM: the program leaves a
# process that would wait for ever, as one whose server is gone does.
STAND_IN = r"""#!/bin/sh
if [ "$2" = --stop ]; then echo stopped >>"$1/calls"; exit 0; fi
sleep 30 &
echo $! >"$1/left"
touch "$1/begun"
wait
"""
BOUND = 3


def running(pid):
    """Whether the process PID is on: there, and no zombie."""
    status = checks.process_status(pid)
    return bool(status) and status[0] != "Z"


def ended_soon(pid, seconds=5):
    """Whether the process PID, sent its end, is gone within SECONDS."""
    deadline = time.monotonic() + seconds
    while running(pid):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


HELPERS = pathlib.Path(__file__).resolve().parent / "check_helpers.sh"


class BoundedTest(unittest.TestCase):
    def setUp(self):
        self.out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(self.out, ignore_errors=True)
        self.prefix = self.out / "prefix"
        self.prefix.mkdir(parents=True)
        stand_in = self.out / "wine_run.sh"
        stand_in.write_text(STAND_IN)
        stand_in.chmod(0o755)
        self.wine = in_wine.Wine(str(stand_in), str(self.prefix), self.out, bound=BOUND)
        self.assertTrue(running(os.getpid()), "a process that is on is not seen on")
        self.assertFalse(ended_soon(os.getpid(), 0.3), "a process that stays on is seen ended")
        ended = subprocess.Popen(["true"])
        ended.wait()
        self.assertFalse(running(ended.pid), "a process that has ended is seen on")

    def left(self):
        return int((self.prefix / "left").read_text())

    def test_a_run_past_its_bound_is_ended_and_said_hung(self):
        started = time.monotonic()
        with self.assertRaises(checks.Hung, msg="a run past its bound was waited for") as said:
            self.wine.run("program.exe")
        self.assertLess(time.monotonic() - started, BOUND + 15, "the run was not ended at its bound")
        self.assertIn("hung:", str(said.exception))
        self.assertFalse(running(self.left()), "a process the hung run started is still on")

    def test_a_shell_checks_run_past_its_bound_is_ended_and_said_hung(self):
        started = time.monotonic()
        code, output = checks.run_to_file(
            ["bash", "-c", f'set -euo pipefail; . "{HELPERS}"; in_wine "$@"', "_", self.wine.wine_run,
             str(self.prefix), "program.exe"], self.out / "shell.txt",
            env=dict(os.environ, QUORVANE_WINE_BOUND_SECONDS=str(BOUND)))
        self.assertLess(time.monotonic() - started, BOUND + 15, "a shell check's run was not ended at its bound")
        self.assertEqual(code, 1, f"a shell check's run past its bound was not said hung: {output}")
        self.assertIn("hung:", output, "a shell check's run past its bound was not said hung")
        self.assertTrue(ended_soon(self.left()), "a process the hung run started is still on")

    def test_an_interrupted_run_whose_process_outlives_its_server_ends(self):
        started = time.monotonic()
        self.wine.interrupt(["program.exe"], (self.prefix / "begun").exists, output="interrupted.txt")
        self.assertLess(time.monotonic() - started, BOUND, "the interrupt waited on the run's process")
        self.assertEqual((self.prefix / "calls").read_text(), "stopped\n", "the prefix's server was not stopped")
        self.assertFalse(running(self.left()), "a process of the interrupted run is still on")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["OUT_DIR"])
    os.environ.pop("QUORVANE_RUN_IN_PREFIX", None)
    unittest.main()
