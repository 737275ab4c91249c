#!/usr/bin/env python3
"""The runner of the planted faults over a table and a tree of its own
(runner_rows.py, fixture/), one row of each verdict: it reports the fault
caught, the change no test sees not caught, and the control caught, and
exits 1; a fault the build refuses is caught by its tests where they need
only the configure; and each of the table's controls held, not caught, each a
control of a kind the suite's table has; no Wine server of a copy's
prefix (a stand-in the fixture leaves on) outlives the run; run again over
the same tree,
the rows that were as they must be are kept. With a copy it cannot make
(its folder holds a mount, which is never deleted through), it says so at
once, its other copy takes the rows, and it exits 1. A control in a copy
that does not build is not held, and fails the run. The suite's own
controls are rows of its own table, planted there.

  runner_test.py WORK_DIR [RunnerTest | BlockedCopyTest]"""
import os
import pathlib
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import source_copies  # noqa: E402
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import plant  # noqa: E402
import runner_rows  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
GIVEN = None


def fixture(work):
    """The fixture tree, at WORK/fixture, as a git work tree of one commit,
    as the runner takes a tree."""
    tree = work / "fixture"
    source_copies.copy_sources(HERE / "fixture", tree)
    identity = ["-c", "user.name=Quorvane tests", "-c", "user.email=tests@quorvane.invalid"]
    for command in (["init", "-q"], ["add", "-A"], [*identity, "commit", "-q", "-m", "The fixture"]):
        subprocess.run(["git", "-C", str(tree), *command], check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)
    return tree


class RunnerTest(unittest.TestCase):
    def test_each_verdict_is_reported_and_fails_the_run(self):
        work = pathlib.Path(GIVEN["WORK_DIR"])
        checks.run_to_file(["rm", "-rf", "--one-file-system", str(work)], "/dev/null")
        work.mkdir(parents=True)
        tree = fixture(work)
        code, output = checks.run_to_file(
            [sys.executable, str(HERE / "plant.py"), str(tree), str(work / "runner"),
             "--table", str(HERE / "runner_rows.py")], work / "output.txt")
        print(output)
        held = [f"control held: {row.name}:" for row in runner_rows.CONTROLS]
        for line in ["caught: a_fault_its_test_catches", "NOT CAUGHT: a_change_its_test_does_not_see",
                     "caught: a_fault_whose_tests_need_no_build",
                     "CONTROL CAUGHT: a_control_that_is_caught", *held]:
            self.assertIn(f"\n{line}", f"\n{output}", f"the runner did not report {line!r}")
        self.assertEqual(code, 1, f"the runner exited with {code}, not 1, with a row not caught and a "
                         "control caught")
        self.assertNotIn("no verdict is kept", output, "a run whose tree stayed as it was kept no verdict")
        left = plant.servers_within(work)
        plant.signal_each(left, 9)
        self.assertEqual(left, [], "a Wine server of a copy's prefix outlived the run")
        # Again over the same folder and the same tree: what was as it must
        # be is kept, and needs no copy.
        kept = ["a_fault_its_test_catches", *(row.name for row in runner_rows.CONTROLS)]
        code, output = checks.run_to_file(
            [sys.executable, str(HERE / "plant.py"), str(tree), str(work / "runner"),
             "--table", str(HERE / "runner_rows.py"), *kept], work / "again.txt")
        print(output)
        for name in kept:
            self.assertRegex(output, rf"(?m)^(caught|control held): {name}:? .*\(kept: ",
                             f"a second run of the same tree did not keep {name}")
        self.assertEqual(code, 0, f"the runner exited with {code}, not 0, with every row kept")

    def test_a_control_in_a_copy_that_does_not_build_is_not_held(self):
        work = pathlib.Path(GIVEN["WORK_DIR"]) / "unbuilt"
        checks.run_to_file(["rm", "-rf", "--one-file-system", str(work)], "/dev/null")
        sources = fixture(work)
        with open(sources / "CMakeLists.txt", "a") as listing:
            listing.write('message(FATAL_ERROR "a tree that does not configure")\n')
        code, output = checks.run_to_file(
            [sys.executable, str(HERE / "plant.py"), str(sources), str(work / "runner"),
             "--table", str(HERE / "runner_rows.py"), "control_a_named_test_that_passes"],
            work / "output.txt", bound=300)
        print(output)
        self.assertIn("\nCONTROL NOT RUN: control_a_named_test_that_passes: the copy did not build",
                      f"\n{output}", "a control in a copy that did not build was not said to be unrun")
        self.assertEqual(code, 1, f"the runner exited with {code}, not 1, with a copy that did not build")


class BlockedCopyTest(unittest.TestCase):
    """Run alone (planted_runner_blocked_copy): its copy is blocked by a
    mount, which only root can make, in a mount namespace of its own."""

    def test_a_copy_that_cannot_be_made_is_said_and_leaves_no_other_waiting(self):
        work = pathlib.Path(GIVEN["WORK_DIR"]) / "unmade"
        checks.run_to_file(["rm", "-rf", "--one-file-system", str(work)], "/dev/null")
        tree = fixture(work)
        # The first copy's folder holds a mount, so it is not deleted and
        # the copy is not made; the second copy waits for the first.
        mounted = work / "runner" / "native-0" / "mounted"
        mounted.mkdir(parents=True)
        outside = work / "outside"
        outside.mkdir()
        (outside / "keep").write_text("not the runner's")
        script = 'mount --bind "$1" "$2" && shift 2 && exec "$@"'
        log = work / "output.txt"
        with open(log, "wb") as out:
            runner = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "bash", "-c", script, "_",
                 str(outside), str(mounted), sys.executable, str(HERE / "plant.py"), str(tree),
                 str(work / "runner"), "--jobs", "4", "--table", str(HERE / "runner_rows.py"),
                 "a_fault_its_test_catches", "a_change_its_test_does_not_see"],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
            # The copy not made is said at once, and the other one starts.
            other = work / "runner" / "native-1.log"
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and runner.poll() is None and not (
                    other.exists() and "cmake --preset" in other.read_text(errors="replace")):
                time.sleep(0.5)
            started = other.exists() and "cmake --preset" in other.read_text(errors="replace")
            if not started:
                runner.kill()
            code = runner.wait(timeout=600)
        output = log.read_text(errors="replace")
        self.assertTrue(started, "the runner waited on a copy that could not be made:\n" + output[-600:])
        print(output)
        self.assertTrue((outside / "keep").exists(), "the runner deleted through a mount")
        self.assertIn("BROKEN COPY: the native copy 0 could not be made", output,
                      "the runner did not say that a copy could not be made")
        self.assertIn("\ncaught: a_fault_its_test_catches", output,
                      "the other copy did not take the rows of the one not made")
        self.assertEqual(code, 1, f"the runner exited with {code}, not 1, with a copy not made")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["WORK_DIR"])
    if sys.argv[1:] == ["BlockedCopyTest"]:
        if os.geteuid() != 0:
            print("skipped: the blocked copy needs root, for its mount")
            sys.exit(77)
        checks.skip_without_mount_namespace("the blocked copy")
    unittest.main()
