#!/usr/bin/env python3
"""Setups built with Inno Setup's compiler, ISCC, around the release's DLL
and Inno Setup include, as a user builds them, each compiled and run
silently under Wine, in the prefix PREFIX.

  inno_test.py cases WINE_RUN PREFIX ISCC UNPACKED_RELEASE OUT_DIR
    inno/cases.iss in the ANSI code pages 1252 and 932: each result it
    records is the one the include documents for that code page, every
    text it set reads back the same through Inno's own functions, and the
    numbers through reg.exe, nothing is in a 32-bit view apart from the
    64-bit one, and the uninstaller deletes what the setup wrote, the DLL
    it loaded among it; in the first code page, a second run records and
    leaves the same."""
import os
import pathlib
import shutil
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
import checks  # noqa: E402
import in_wine  # noqa: E402

NAMES = {
    "cases": ["WINE_RUN", "PREFIX", "ISCC", "UNPACKED_RELEASE", "OUT_DIR"],
}
GIVEN = None
# A locale of each ANSI code page, as Wine takes it.
LOCALES = {1252: "en_US.UTF-8", 932: "ja_JP.UTF-8"}
KEY = "HKLM\\Software\\Quorvane Inno Test"

# The lines of cases.iss, but for what only some code pages carry.
CARRIED = "{} 0, read back the same"
REFUSED = "{} 1113"
BY_CODE_PAGE = {
    1252: {"western": CARRIED, "japanese": REFUSED, "japanese name": REFUSED, "japanese key": REFUSED},
    932: {"western": REFUSED, "japanese": CARRIED, "japanese name": CARRIED, "japanese key": CARRIED},
}
HEX = [("10", "00000010"), ("1A", "0000001A"), ("0x1a", "0000001A"), ("tab 0X1F", "0000001F"),
       ("+1A", "0000001A"), ("-1", "FFFFFFFF"), ("12G", "00000012"), ("-100000000", "00000001"),
       ("100000000", "FFFFFFFF"), ("xyz", "00000000"), ("empty", "00000000")]
ROOTS = ["HKCR", "HKCU", "HKLM", "HKU", "HKCC", "HKA"]


def case_results(code_page):
    """What cases.iss records in CODE_PAGE."""
    lines = [CARRIED.format(t) for t in ("text", "empty", "default", "marks")]
    lines += [BY_CODE_PAGE[code_page][t].format(t) for t in ("western", "japanese", "japanese name",
                                                             "japanese key")]
    # The value of that name, deleted where it could be written.
    lines.append(f"japanese name deleted {0 if code_page == 932 else 1113}")
    lines += ["emoji 1113", CARRIED.format("longest name"), CARRIED.format("long text"),
              "name past the longest 87", "key past the longest 87", "number -1 0", "number 100 0"]
    for text, number in HEX:
        lines += [f"hex {text} 0", f"hex {text} reads {number}"]
    lines.append("other type 0")
    for root in ROOTS:
        lines += [f"{root} 0", f"{root}64 0", f"{root}32 87", f"{root} read back", f"{root}64 read back",
                  f"{root}32 not read back", f"{root}32 delete value 87",
                  f"{root}32 delete key 87", f"{root}64 delete key 0"]
    lines += ["delete value 0", "delete value again 0", "delete value below a missing key 2",
              "delete missing key -1", "delete no key 87", "set child 0", "delete parent 5", "delete child 0",
              "delete parent again 0", "denied: set 0", "denied: set again 5", "denied: delete value 5",
              "denied: delete key -1", "denied: delete key once granted 0", "uninstall value 0"]
    return lines


UNINSTALL_RESULTS = ["uninstall: set empty 0", "uninstall: delete value 0", "uninstall: delete key 0",
                     "uninstall: delete key again -1"]
# What reg.exe lists of the numbers cases.iss sets.
NUMBERS = {"MinusOne": "0xffffffff", "Hundred": "0x64", "Hex12G": "0x12", "HexMinus100000000": "0x1"}



def lines_of(path):
    return path.read_bytes().decode("utf-8-sig", errors="replace").replace("\r", "").splitlines()


class InnoTest(unittest.TestCase):
    def setUp(self):
        self.out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        self.wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], self.out)
        self.release = pathlib.Path(GIVEN["UNPACKED_RELEASE"])

    def compile(self, script, name, *defines):
        """SCRIPT compiled by ISCC into OUT_DIR/NAME.exe, with the release's
        include and DLL."""
        code, output = self.wine.run(
            in_wine.windows_path(GIVEN["ISCC"]), "/Q", f"/O{in_wine.windows_path(self.out)}", f"/F{name}",
            "/DQuorvaneInclude=" + in_wine.windows_path(self.release / "inno" / "Quorvane.iss"),
            "/DQuorvaneDll=" + in_wine.windows_path(self.release / "bin" / "Quorvane.dll"),
            *defines, in_wine.windows_path(script), output="iscc.txt")
        self.assertEqual(code, 0, f"ISCC failed on {script.name}\n{output}")
        return self.out / f"{name}.exe"

    def run_setup(self, program, results, wine=None):
        """PROGRAM run silently, writing its results to RESULTS: their lines."""
        results.unlink(missing_ok=True)
        name = pathlib.PureWindowsPath(str(program)).name
        code, output = (wine or self.wine).run(str(program), "/VERYSILENT", "/SUPPRESSMSGBOXES",
                                               "/results=" + in_wine.windows_path(results))
        self.assertEqual(code, 0, f"{name} failed with {code}\n{output}")
        self.assertTrue(results.exists(), f"{name} wrote no results\n{output}")
        return lines_of(results)

    def expect(self, found, expected, what):
        self.assertEqual(found, expected,
                         f"{what}: unexpected results:\n" + checks.differences(expected, found))

    def uninstall(self, uninstaller, results, wine=None):
        """The uninstaller, C:\\... as the setup named it, run silently."""
        return self.run_setup(uninstaller, results, wine)

    def drive_c(self, windows_path):
        return pathlib.Path(GIVEN["PREFIX"]) / "drive_c" / windows_path[3:].replace("\\", "/")

    def views(self):
        """The system's registry views: 2 where a 32-bit one stands apart."""
        return 2 if (pathlib.Path(GIVEN["PREFIX"]) / "drive_c/windows/syswow64").is_dir() else 1

    def listing(self, key, view):
        code, output = self.wine.reg("query", key, f"/reg:{view}")
        return code == 0, output


class Cases(InnoTest):
    def test_each_result_and_value_in_each_code_page(self):
        setup = self.compile(HERE / "inno" / "cases.iss", "cases")
        self.wine.delete_in_both_views("HKCU\\Software\\Quorvane Inno Test")
        for code_page, locale in LOCALES.items():
            with self.subTest(code_page=code_page):
                wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], self.out,
                                    dict(os.environ, LC_ALL=locale))
                self.wine.delete_in_both_views(KEY)
                results = self.out / f"cases_{code_page}.txt"
                first = self.run_setup(setup, results, wine)
                uninstaller = first.pop()
                self.expect(first, case_results(code_page), f"code page {code_page}")
                there, listed = self.listing(KEY, "64")
                self.assertTrue(there, f"the key is not in the 64-bit view\n{listed}")
                for name, number in NUMBERS.items():
                    self.assertRegex(listed, rf"(?m)^ +{name} +REG_DWORD +{number}$",
                                     f"{name} is not {number} in the 64-bit view")
                if self.views() == 2:
                    self.assertFalse(self.listing(KEY, "32")[0], "the setup wrote to the 32-bit view")

                # Run twice once: a second run records the same, and leaves the same.
                if code_page == next(iter(LOCALES)):
                    second = self.run_setup(setup, results, wine)
                    self.assertEqual(second.pop(), uninstaller)
                    self.expect(second, first, f"code page {code_page}, a second run")
                    self.assertEqual(self.listing(KEY, "64")[1], listed, "a second run left other values")

                self.expect(self.uninstall(uninstaller, results, wine), UNINSTALL_RESULTS,
                            f"code page {code_page}, the uninstaller")
                self.assertFalse(self.listing(KEY + "\\Uninstall", "64")[0],
                                 "the uninstaller left the key it deleted")
                dll = self.drive_c(uninstaller).parent / "Quorvane.dll"
                self.assertFalse(dll.exists(), f"the uninstaller left {dll.name}, which it loaded")
        self.wine.delete_in_both_views(KEY)


if __name__ == "__main__":
    GIVEN, test_case = checks.mode_arguments(__doc__, {
        "cases": (NAMES["cases"], Cases)})
    unittest.main(defaultTest=test_case.__name__)
