#!/usr/bin/env python3
"""The test kit run as a user runs it: unzipped into a folder whose path has
spaces, then run-tests.cmd by Windows' own cmd from a prompt.

  kit_test.py passing WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE OUT_DIR CODE_PAGE VIEWS SKIPPED VERSION RUNS
    From an elevated prompt: the report describes the system it ran on
    (CODE_PAGE, the ANSI code page the locale gives; VIEWS, the registry
    views of a 32-bit process there) and names the DLL it tested; the run
    exits 0, runs each of RUNS (its programs and checks, with commas
    between them), counts no failed case and SKIPPED skipped ones, leaves the
    registry as it found it, writes only valid JUnit XML, and its benchmark
    leaves its figures. A user's keys at the names its checks use, in
    both views, are left as they were, and its helper deletes no key it
    did not make, whatever mask it is given.
  kit_test.py not-elevated WINE_RUN PREFIX KIT_ZIP LIMITED_EXE OUT_DIR
    From a prompt that is not elevated: run-tests.cmd says so, exits 2,
    writes nothing below HKEY_LOCAL_MACHINE and leaves no results folder.
  kit_test.py planted WINE_RUN PREFIX KIT_ZIP ELEVATED_EXE PLANTED_EXE EXIT_EXE OUT_DIR VERSION
    A failing run, planted in the unzipped kit: a test program that fails
    with bytes in its message that are not UTF-8, one that writes no
    results (with an earlier run's results in place), one whose results
    show no failure and that exits with 3, a check for cmd.exe that fails
    with control characters XML cannot hold in its output, and a
    Quorvane.dll with one byte changed where its code does not reach.
    Before it, a run stopped in the middle, whose keys this one removes.
    run-tests.cmd must exit 1 and count the five failures, its report must
    tell the changed DLL apart, every XML file must still be valid JUnit
    XML, each failure must hold what failed, and the registry must be as
    the kit found it.
  kit_test.py notices KIT_ZIP MAP_DIR OUT_DIR   (run by a Python with pefile)
    The kit as it is zipped: its README and LICENSE are there, every
    program in it is covered by a notice in the LICENSE, for what it was
    linked from (MAP_DIR: the linker maps) and what it imports, and each
    has its manifest; with a notice taken out, the check refuses it."""
import pathlib
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import failures_kept  # noqa: E402
import junit_check  # noqa: E402
import kit_checks  # noqa: E402
import checks  # noqa: E402
import in_wine  # noqa: E402

NAMES = {
    "passing": ["WINE_RUN", "PREFIX", "KIT_ZIP", "ELEVATED_EXE", "OUT_DIR", "CODE_PAGE", "VIEWS",
                "SKIPPED", "VERSION", "RUNS"],
    "not-elevated": ["WINE_RUN", "PREFIX", "KIT_ZIP", "LIMITED_EXE", "OUT_DIR"],
    "planted": ["WINE_RUN", "PREFIX", "KIT_ZIP", "ELEVATED_EXE", "PLANTED_EXE", "EXIT_EXE",
                "OUT_DIR", "VERSION"],
    "notices": ["KIT_ZIP", "MAP_DIR", "OUT_DIR"],
}
HERE = pathlib.Path(__file__).resolve().parent
GIVEN = None
EXPORTS = ["RegDBSetKeyValue_64 (text)", "RegDeleteValue_64", "RegDBDelKey_64"]


class KitTest(unittest.TestCase):
    def kit_run(self):
        return kit_checks.KitRun(GIVEN.get("WINE_RUN"), GIVEN.get("PREFIX"), GIVEN["KIT_ZIP"],
                                 GIVEN["OUT_DIR"])

    def expect_none(self, problem):
        if problem:
            self.fail(problem)

    def expect_keys_as_before(self, run, before, what="run-tests.cmd"):
        after = run.quorvane_keys()
        self.assertEqual(after, before, f"{what} left the registry otherwise than it found "
                         f'it: before "{before}", after "{after}"')

    def users_keys_added(self, run):
        """A user's keys put at the kit's names, and the registry as a run
        must leave it, which shows them."""
        run.add_users_keys()
        before = run.unmarked_keys()
        unseen = [key for key in kit_checks.USERS_KEYS if f"{key} (/reg:64)" not in before]
        self.assertEqual(unseen, [], f"the registry's listing does not show the user's keys {unseen}")
        # Each with its value, the line after its own, however deep below
        # its top key it is.
        unseen = [key for key in kit_checks.USERS_KEYS
                  for at in [before.index(f"{key} (/reg:64)") + 1]
                  if "UserSetting" not in "".join(before[at:at + 1])]
        self.assertEqual(unseen, [], f"the registry's listing does not show the values of the user's keys {unseen}")
        return before

    def expect_only_masks_taken(self, run, before):
        """remove-keys refuses what keys-absent cannot give, such as the
        exit code of one that was interrupted, and given every key, deletes
        only those the kit made."""
        tool = in_wine.windows_path(run.kit / "quorvane_kit.exe")
        refused = ""
        for mask in (str(-1073741510), "1x", "", str(1 << 30)):
            code, refused = run.wine.run(tool, "remove-keys", mask, output="refused.txt")
            self.assertEqual(code, 2, f'remove-keys took "{mask}", which keys-absent never gives: '
                             f"{refused}")
        every = re.search(r"from 0 to ([0-9]+)", refused)
        self.assertIsNotNone(every, f"remove-keys did not say which masks it takes: {refused}")
        past = str(int(every.group(1)) + 1)
        code, refused = run.wine.run(tool, "remove-keys", past, output="refused.txt")
        self.assertEqual(code, 2, f'remove-keys took "{past}", past the last mask it names: {refused}')
        code, output = run.wine.run(tool, "remove-keys", every.group(1), output="every.txt")
        self.assertEqual(code, 0, f"remove-keys {every.group(1)} exited with {code}: {output}")
        self.expect_keys_as_before(run, before, f"remove-keys {every.group(1)}, after the run,")


class Passing(KitTest):
    def test_the_kit_passes_and_says_what_it_ran_on(self):
        run = self.kit_run()
        # As an unzip tool that turns text files' line ends into Windows'
        # leaves it: the DLL is still the one it lists.
        sums = run.kit / "SHA256SUMS"
        sums.write_bytes(sums.read_bytes().replace(b"\n", b"\r\n"))
        before = self.users_keys_added(run)
        status = run.run(GIVEN["ELEVATED_EXE"])
        self.expect_keys_as_before(run, before)
        self.expect_only_masks_taken(run, before)
        for label, value in [("Elevated:", "yes"), ("ANSI code page:", GIVEN["CODE_PAGE"]),
                             ("Registry views:", GIVEN["VIEWS"]),
                             ("Native architecture:", run.native_architecture())]:
            self.expect_none(run.report_says(label, value))
        self.assertEqual(status, 0, f"run-tests.cmd exited with {status}")
        last, skipped = run.closing_count(), GIVEN["SKIPPED"]
        self.assertRegex(last, rf"^[1-9][0-9]* passed, 0 failed, {skipped} skipped$",
                         f'run-tests.cmd ended with "{last}", not a count with 0 failed and '
                         f"{skipped} skipped")
        for problem in run.results_problems():
            self.fail(f"the kit's results are not all valid JUnit XML: {problem}")
        counted = sum(int(n) for n in re.findall(r"[0-9]+", last))
        cases = run.junit_cases()
        self.assertEqual(counted, cases, f'run-tests.cmd ended with "{last}", where its JUnit files '
                         f"hold {cases} test cases")
        # RUNS: the programs and checks the kit runs, after the DLL's own.
        for program in ["quorvane_dll", *GIVEN["RUNS"].split(",")]:
            self.assertRegex(run.output, rf"(?m)^{program}: +[0-9]+ passed",
                             f"run-tests.cmd did not run {program}")
        for problem in run.dll_problems(GIVEN["VERSION"], "yes", "valid"):
            self.fail(problem)
        figures = {f"{export}: {figure}": None for export in EXPORTS
                   for figure in ("microseconds per call",
                                  "by hand, with the flush, microseconds per call",
                                  "ratio to by hand")}
        wrong = kit_checks.wrong_properties(run.kit / "results" / "TEST-benchmark.xml", figures)
        self.assertEqual(wrong, [], "the kit's benchmark left no figures")


class NotElevated(KitTest):
    def test_the_kit_stops_before_any_test(self):
        run = self.kit_run()
        before = run.quorvane_keys()
        status = run.run(GIVEN["LIMITED_EXE"])
        self.expect_none(run.report_says("Elevated:", "no"))
        self.assertEqual(status, 2, f"run-tests.cmd exited with {status} from a prompt that is "
                         "not elevated, not 2")
        self.assertIn("This prompt is not elevated", run.output,
                      "run-tests.cmd did not say why it stopped")
        self.assertFalse((run.kit / "results").exists(), "run-tests.cmd left a results folder")
        after = run.quorvane_keys()
        self.assertEqual(after, before, f"run-tests.cmd wrote below HKEY_LOCAL_MACHINE: {after}")


class Planted(KitTest):
    def plant(self, kit):
        shutil.copy(GIVEN["PLANTED_EXE"], kit / "quorvane_wine_concurrency_tests.exe")
        # A program whose results show no failure, and which exits with 3.
        shutil.copy(GIVEN["EXIT_EXE"], kit / "quorvane_wine_codepage_tests.exe")
        # A program that takes no GoogleTest arguments, so writes no XML and fails.
        shutil.copy(kit / "quorvane_kit.exe", kit / "quorvane_wine_utf8_tests.exe")
        (kit / "reader_test.cmd").write_bytes(
            b'@echo off\r\necho planted failure: ^<HKLM^> ^& "quoted", an escape \x1b and a \x01\r\n'
            b"exit /b 7\r\n")
        # The file's last byte is padding of its last section: the DLL still works.
        dll = kit / "Quorvane.dll"
        dll.write_bytes(dll.read_bytes()[:-1] + b"\x5a")
        # Results of an earlier run, which this run must not report: the
        # program planted to write none would otherwise pass with them.
        results = kit / "results"
        results.mkdir(exist_ok=True)
        (results / "TEST-quorvane_wine_utf8_tests.xml").write_text(
            '<testsuites tests="1" failures="0"><testsuite name="S" tests="1" failures="0">'
            '<testcase name="P"/></testsuite></testsuites>\n')
        (results / "quorvane_wine_utf8_tests.exit").write_text("0\n")

    def test_each_planted_failure_is_counted_and_kept(self):
        run = self.kit_run()
        before = self.users_keys_added(run)
        # What a run cut short leaves, the next one removes.
        run.interrupt(GIVEN["ELEVATED_EXE"])
        self.assertNotEqual(run.quorvane_keys(), before, "the interrupted run left no keys to remove")
        self.plant(run.kit)
        status = run.run(GIVEN["ELEVATED_EXE"])
        self.expect_keys_as_before(run, before, "run-tests.cmd, after an interrupted run,")
        self.assertEqual(status, 1, f"run-tests.cmd exited with {status}, not 1, on a failing run")
        last = run.closing_count()
        self.assertRegex(last, r"^[1-9][0-9]* passed, 5 failed, [0-9]+ skipped$",
                         f'run-tests.cmd ended with "{last}", not a count with the 5 planted '
                         "failures")
        self.assertRegex(run.output, r"(?m)^quorvane_wine_codepage_tests: .*1 failed.*\(it failed, "
                         r"yet its results show no failure\)",
                         "the summary does not count the program that exited with 3 as failed")
        for problem in run.dll_problems(GIVEN["VERSION"], "no", "wrong"):
            self.fail(problem)
        self.assertRegex(run.output, r"(?m)^quorvane_wine_utf8_tests: .*1 failed.*\(it wrote no "
                         r"results\)",
                         "the summary does not count the program that wrote no results as failed")
        for problem in run.results_problems():
            self.fail(f"the kit's results are not all valid JUnit XML: {problem}")
        # The check of the results fails on results that are not XML at all.
        cut = run.out / "TEST-cut.xml"
        cut.write_text('<testsuites><testsuite name="cut off">')
        self.assertNotEqual(junit_check.problems([str(cut)]), [],
                            "the XML check passed a file that is not well-formed")
        kept = failures_kept.problems(run.kit / "results")
        self.assertEqual(kept, [], "a failure's XML does not hold what failed")


class Notices(KitTest):
    def notices_check(self, kit):
        return subprocess.run([sys.executable, str(HERE / "notices.py"), "check", str(kit),
                               GIVEN["MAP_DIR"]], capture_output=True, text=True)

    def test_every_program_is_covered_and_has_its_manifest(self):
        kit = self.kit_run().kit
        for name in ("README.md", "LICENSE"):
            self.assertTrue((kit / name).is_file() and (kit / name).stat().st_size > 0,
                            f"the kit has no {name}")
        self.assertIn("Copyright (c) 2026 Quorvane Project", (kit / "LICENSE").read_text(),
                      "the kit's LICENSE is not ours")
        covered = self.notices_check(kit)
        self.assertEqual(covered.returncode, 0, covered.stdout + covered.stderr)
        manifests = subprocess.run([sys.executable, str(HERE / "manifest_check.py"), str(kit)],
                                   capture_output=True, text=True)
        self.assertEqual(manifests.returncode, 0, manifests.stdout + manifests.stderr)
        # A kit whose LICENSE names a part, without that part's notice, is refused.
        (kit / "notices" / "googletest.txt").unlink()
        refused = self.notices_check(kit)
        self.assertNotEqual(refused.returncode, 0,
                            "the notices' check passed a kit without GoogleTest's notice")
        self.assertRegex(refused.stdout, "GoogleTest.* has no notice in the kit",
                         "the notices' check did not name the missing notice")


if __name__ == "__main__":
    GIVEN, test_case = checks.mode_arguments(__doc__, {
        "passing": (NAMES["passing"], Passing), "not-elevated": (NAMES["not-elevated"], NotElevated),
        "planted": (NAMES["planted"], Planted), "notices": (NAMES["notices"], Notices)})
    unittest.main(defaultTest=test_case.__name__)
