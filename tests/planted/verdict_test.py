#!/usr/bin/env python3
"""The runner's verdicts (plant.py) over results made for them, without a
copy or a build: a named test that did not run is no catch, a script's
failure is what it said last, a row is left unrun only where its test
needs a mount namespace that the system refuses, and a run with a row
never reported fails.

  verdict_test.py"""
import pathlib
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import ctest_listing  # noqa: E402
import faults  # noqa: E402
import plant  # noqa: E402

SCRIPT = ctest_listing.Test({"name": "a_script", "command": ["python3", "check.py"]})
OTHER = ctest_listing.Test({"name": "another_script", "command": ["python3", "other.py"]})
ROW = faults.Fault("a_row", "native", "f", "", "", ["a_script", "another_script"],
                   all_of=["the words of the failure"])


class VerdictTest(unittest.TestCase):
    def test_a_named_test_without_a_result_is_not_caught(self):
        found = {"a_script": ("fail", "the words of the failure\n")}
        self.assertEqual(plant.verdict(ROW, [SCRIPT, OTHER], found), "another_script did not run",
                         "a row whose test never ran was taken for caught")

    def test_a_scripts_failure_is_what_it_said_last(self):
        early = "the words of the failure, long before it\n" + "a line of what it ran\n" * 60
        late = "a line of what it ran\n" * 60 + "the words of the failure\n"
        for output, caught in ((early, False), (late, True)):
            found = {t.full_name: ("fail", output) for t in (SCRIPT, OTHER)}
            problem = plant.verdict(ROW, [SCRIPT, OTHER], found)
            self.assertEqual(problem is None, caught,
                             f"words printed long before a script's failure were taken for its failure: "
                             f"{problem!r}" if not caught else f"a script's last words were not: {problem!r}")


class NotRunHereTest(unittest.TestCase):
    NEEDS_MOUNTS = ctest_listing.Test({"name": "needs_mounts", "command": ["python3", "mounts.py"],
                                       "properties": [{"name": "LABELS", "value": ["scripts", "mounts"]}]})

    def setUp(self):
        self.addCleanup(setattr, plant, "MOUNTS_REFUSED", plant.MOUNTS_REFUSED)

    def test_only_a_row_that_needs_a_refused_namespace_is_not_run(self):
        inventory = {t.full_name: t for t in (SCRIPT, self.NEEDS_MOUNTS)}
        needs = faults.Fault("needs", "native", "f", "", "", ["needs_mounts"])
        plain = faults.Fault("plain", "native", "f", "", "", ["a_script"])
        plant.MOUNTS_REFUSED = None
        self.assertIsNone(plant.not_run_here(needs, inventory),
                          "a row was not run where mount namespaces can be made")
        plant.MOUNTS_REFUSED = "refused here"
        self.assertIsNone(plant.not_run_here(plain, inventory),
                          "a row that needs no mount namespace was not run where none can be made")
        self.assertIn("needs_mounts needs a mount namespace: refused here", plant.not_run_here(needs, inventory) or "",
                      "a row that needs a mount namespace was run where none can be made")


class RunTest(unittest.TestCase):
    CASES = [
        ("every row held", {"a": (True, 1), "b": (True, 1)}, 2, [], False),
        ("a row not held", {"a": (True, 1), "b": (False, 1)}, 2, [], True),
        ("a broken copy", {"a": (True, 1), "b": (True, 1)}, 2, ["copy"], True),
        ("a row never reported", {"a": (True, 1)}, 2, [], True),
    ]

    def test_a_run_fails_for_each_thing_not_as_it_must_be(self):
        for what, reports, planted, broken, fails in self.CASES:
            with self.subTest(what):
                self.assertEqual(plant.failed(reports, planted, broken), fails,
                                 f"the run's exit with {what} is wrong")


if __name__ == "__main__":
    unittest.main()
