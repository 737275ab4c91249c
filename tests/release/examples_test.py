#!/usr/bin/env python3
"""The release's examples as a newcomer meets them: the zip unpacked into a
folder whose path has a blank, and each example built there by the command
its opening comment gives, from the zip's own folder, then run under Wine.

  examples_test.py run WINE_RUN PREFIX RELEASE_ZIP CC ISCC OUT_DIR
    In the prefix PREFIX: the C sample host writes and reads back its
    values, and deletes them; the NSIS example installs its values in the
    64-bit view, its files in its folder, and its uninstaller deletes them
    all, the DLL last, also where the installed DLL is gone; the Inno
    Setup example gives the results it logs, and its uninstaller leaves
    nothing of its key or its folder.
  examples_test.py readme UNPACKED_RELEASE
    Every code block of the release's README is one of its examples
    whole, or lines of one as they stand there, or says just before it
    that the tests do not run it."""
import pathlib
import re
import shutil
import sys
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
import archives  # noqa: E402
import checks  # noqa: E402
import in_wine  # noqa: E402

NAMES = {
    "run": ["WINE_RUN", "PREFIX", "RELEASE_ZIP", "CC", "ISCC", "OUT_DIR"],
    "readme": ["UNPACKED_RELEASE"],
}
GIVEN = None
# What an example's opening comment says before the command that builds it.
BUILT_FROM = "From the unpacked release's folder:"
SAMPLE_KEY = "HKLM\\Software\\Quorvane Sample Example"
NSIS_KEY = "HKLM\\Software\\Quorvane NSIS Example"
NSIS_FOLDER = "Program Files/Quorvane NSIS Example"
INNO_KEY = "HKLM\\Software\\Quorvane Inno Example"
INNO_RESULTS = ["set InstallDir 0", "set Build 0", "set Empty 0", "delete Pending 0",
                "delete Pending again 0", "delete missing key -1", "set in the 32-bit view 87",
                "set Unicode 1113"]
INNO_UNINSTALL_RESULTS = ["uninstall: delete value 0", "uninstall: delete key 0"]
# How long an Inno uninstaller may take to delete itself once it is done.
UNINSTALLER_GONE_SECONDS = 30
# What marks the Inno example's lines in its log.
REPORTED = "Quorvane: "
# Said just before a README block that no test runs.
NOT_RUN = re.compile(r"not (built or )?run by the tests")


def build_command(example):
    """The words of the command that EXAMPLE's opening comment gives."""
    lines = example.read_text().splitlines()
    for number, line in enumerate(lines):
        if BUILT_FROM in line:
            return lines[number + 1].lstrip(";/* ").split()
    raise AssertionError(f"{example.name} does not say how it is built ({BUILT_FROM})")


class Examples(unittest.TestCase):
    def setUp(self):
        self.out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        self.wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], self.out)
        self.top = archives.unzip(GIVEN["RELEASE_ZIP"], self.out / "unpacked release")
        self.two_views = (pathlib.Path(GIVEN["PREFIX"]) / "drive_c/windows/syswow64").is_dir()

    def built(self, example, tool, run):
        """EXAMPLE built by its own command, with TOOL in place of the
        command's first word, through RUN; its output."""
        words = build_command(self.top / example)
        code, output = run([tool, *words[1:]])
        self.assertEqual(code, 0, f"{example} does not build as its comment says\n{output}")
        return output

    def listing(self, key, view):
        code, output = self.wine.reg("query", key, f"/reg:{view}")
        return code == 0, output

    def expect_only_in_the_64_bit_view(self, key, *patterns):
        there, listed = self.listing(key, "64")
        self.assertTrue(there, f"{key} is not in the 64-bit view\n{listed}")
        for pattern in patterns:
            self.assertRegex(listed, f"(?m)^ +{pattern}$", f"{key} lacks {pattern}")
        if self.two_views:
            self.assertFalse(self.listing(key, "32")[0], f"{key} is in the 32-bit view")

    def expect_gone(self, key, what):
        for view in ("64", "32"):
            self.assertFalse(self.listing(key, view)[0], f"{what} left {key} (/reg:{view})")

    def drive_c(self, path):
        return pathlib.Path(GIVEN["PREFIX"]) / "drive_c" / path

    def test_the_sample_host(self):
        self.wine.delete_in_both_views(SAMPLE_KEY)
        self.built("examples/sample_host.c", GIVEN["CC"],
                   lambda command: checks.run_to_file(command, self.out / "cc.txt", cwd=self.top))
        code, output = self.wine.run(str(self.top / "bin/sample_host.exe"), SAMPLE_KEY.split("\\", 1)[1])
        self.assertEqual(code, 0, f"the sample host failed\n{output}")
        self.assertIn('Text   in the 64-bit view: REG_SZ "hello, 64-bit world"', output,
                      "the sample host did not read its text back")
        self.expect_gone(SAMPLE_KEY, "the sample host")

    def nsis_uninstall(self, folder):
        """The NSIS example's uninstaller, run silently from a copy outside
        FOLDER, as it runs itself, and waited for; its exit code."""
        copy = self.out / "uninstaller.exe"
        shutil.copyfile(folder / "uninstall.exe", copy)
        # _?= names the folder, unquoted, to the end of the command line.
        code, output = self.wine.run(
            "cmd", "/c", f"{in_wine.windows_path(copy)} /S _?=C:\\{NSIS_FOLDER.replace('/', chr(92))}",
            output="uninstall.txt")
        self.assertEqual(code, 0, f"the NSIS example's uninstaller failed\n{output}")
        self.expect_gone(NSIS_KEY, "the NSIS example's uninstaller")
        left = sorted(p.name for p in folder.iterdir()) if folder.exists() else []
        self.assertFalse(folder.exists(), f"the NSIS example's uninstaller left its folder, with {left}")

    def test_the_nsis_example(self):
        self.wine.delete_in_both_views(NSIS_KEY)
        folder = self.drive_c(NSIS_FOLDER)
        shutil.rmtree(folder, ignore_errors=True)
        self.built("examples/nsis/example.nsi", "makensis",
                   lambda command: checks.run_to_file(command, self.out / "makensis.txt", cwd=self.top))
        installer = self.top / "examples/nsis/QuorvaneExampleSetup.exe"
        for dll_left in (True, False):
            with self.subTest(installed_dll_left=dll_left):
                code, output = self.wine.run(str(installer), "/S")
                self.assertEqual(code, 0, f"the NSIS example failed\n{output}")
                self.expect_only_in_the_64_bit_view(
                    NSIS_KEY, r"InstallDir +REG_SZ +C:\\Program Files\\Quorvane NSIS Example",
                    "Build +REG_DWORD +0x466")
                self.assertEqual(sorted(p.name for p in folder.iterdir()), ["Quorvane.dll", "uninstall.exe"],
                                 "the NSIS example installed other files")
                if not dll_left:
                    # The uninstaller then takes its own copy.
                    (folder / "Quorvane.dll").unlink()
                self.nsis_uninstall(folder)

    def inno_logged(self, program, log):
        """PROGRAM run silently with its log in LOG: the lines the Inno
        example reports there."""
        code, output = self.wine.run(str(program), "/VERYSILENT", "/SUPPRESSMSGBOXES",
                                     "/LOG=" + in_wine.windows_path(log))
        self.assertEqual(code, 0, f"{pathlib.PureWindowsPath(str(program)).name} failed with {code}\n{output}")
        text = log.read_bytes().decode("utf-8-sig", errors="replace").replace("\r", "")
        return [line.partition(REPORTED)[2] for line in text.splitlines() if REPORTED in line]

    def expect(self, found, expected, what):
        self.assertEqual(found, expected, f"{what}: unexpected results:\n" + checks.differences(expected, found))

    def test_the_inno_example(self):
        self.wine.delete_in_both_views(INNO_KEY)
        folders = lambda: list(self.drive_c(".").glob("Program Files*/Quorvane Inno Example"))  # noqa: E731
        # What an earlier run left, an uninstaller among it, which Inno would
        # keep beside the new one.
        for folder in folders():
            shutil.rmtree(folder)
        self.built("examples/inno/example.iss", in_wine.windows_path(GIVEN["ISCC"]),
                   lambda command: self.wine.run(*command, output="iscc.txt", cwd=self.top))
        setup = self.top / "examples/inno/Output/QuorvaneInnoExampleSetup.exe"
        self.expect(self.inno_logged(setup, self.out / "setup.log"), INNO_RESULTS, "the Inno Setup example")
        self.expect_only_in_the_64_bit_view(INNO_KEY, "Build +REG_DWORD +0x466", "Empty +REG_SZ *")
        # An uninstaller is the program beside its data.
        uninstallers = [data.with_suffix(".exe") for folder in folders() for data in folder.glob("unins*.dat")]
        self.assertEqual(len(uninstallers), 1, "the Inno Setup example installed no one uninstaller")
        self.expect(self.inno_logged(uninstallers[0], self.out / "uninstall.log"), INNO_UNINSTALL_RESULTS,
                    "the Inno Setup example's uninstaller")
        self.expect_gone(INNO_KEY, "the Inno Setup example's uninstaller")
        # The uninstaller's copy in a temporary folder deletes the program,
        # and then its folder, once the program has ended.
        deadline = time.monotonic() + UNINSTALLER_GONE_SECONDS
        while folders() and time.monotonic() < deadline:
            time.sleep(0.1)
        left = [str(p.relative_to(folder)) for folder in folders() for p in folder.rglob("*")]
        self.assertEqual(folders(), [], f"the Inno Setup example's uninstaller left its folder, with {left}")


class Readme(unittest.TestCase):
    def test_each_code_block_is_an_example_or_said_not_run(self):
        top = pathlib.Path(GIVEN["UNPACKED_RELEASE"])
        examples = [p.read_text() for p in sorted((top / "examples").rglob("*")) if p.is_file()]
        self.assertTrue(examples, "the release holds no examples")
        readme = (top / "README.md").read_text()
        blocks = list(re.finditer(r"(?m)^```\w*\n(.*?)^```$", readme, re.S))
        self.assertTrue(blocks, "the README has no code blocks")
        for block in blocks:
            before = readme[:block.start()].rstrip("\n").rsplit("\n\n", 1)[-1]
            line = readme.count("\n", 0, block.start()) + 1
            shown = "\n" + block.group(1)
            # The verdict last, where a long block would hide it at the top.
            self.assertTrue(NOT_RUN.search(before) or any(shown in "\n" + text for text in examples),
                            f"\n{block.group(1)}README.md line {line}: the block is neither an example nor "
                            "lines of one as they stand, and nothing just before it says no test runs it")


if __name__ == "__main__":
    GIVEN, test_case = checks.mode_arguments(__doc__, {"run": (NAMES["run"], Examples),
                                                       "readme": (NAMES["readme"], Readme)})
    unittest.main(defaultTest=test_case.__name__)
