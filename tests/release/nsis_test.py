#!/usr/bin/env python3
"""Installers built with makensis around the release's DLL and NSIS include,
as a user builds them, and run silently under Wine.

  nsis_test.py texts WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR
    An installer of texts that would break a call built from them: each
    result it records is the documented one, every text it wrote reads
    back the same, its stack is as it found it, and what it leaves is in
    the 64-bit view only.
  nsis_test.py edges WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR
    Where a setup meets the include's edges: every macro gives "error",
    writes nothing and keeps the stack while the DLL cannot be loaded, and
    works once it can; the DLL is loaded once, and the buffers of long
    texts are freed; each of NSIS's root words, and a variable, reaches its
    root; and the macros work in an uninstaller's section, whose DLL
    cannot be deleted until QuorvaneUnload lets it go. Both in a Unicode
    installer and in an ANSI one.
  nsis_test.py roots WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR
    A word that is no root stops the compile, naming it, after a root of
    each form that passes.
  nsis_test.py long-text WINE_RUN PREFIX INCLUDE_DIR DLL OUT_DIR
    The longest texts an NSIS string holds, in a Unicode installer: as a
    value, a value's name and a key path, each read back the same through
    the wide API; and a text just long enough to need the include's own
    conversion. Then the same installer without the manifest that makes
    UTF-8 its code page, as on a Windows before 10 version 1903: every
    macro refuses with 1113 and nothing is written. Last, an installer in
    its ANSI code page, Windows-1252, whose accented texts must arrive in
    that code page, long ones too, and whose texts that the code page lacks
    are refused with 1113, nothing of them written."""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
import checks  # noqa: E402
import in_wine  # noqa: E402

NAMES = {
    "texts": ["WINE_RUN", "PREFIX", "INCLUDE_DIR", "DLL", "OUT_DIR"],
    "edges": ["WINE_RUN", "PREFIX", "INCLUDE_DIR", "DLL", "OUT_DIR"],
    "roots": ["WINE_RUN", "PREFIX", "INCLUDE_DIR", "DLL", "OUT_DIR"],
    "long-text": ["WINE_RUN", "PREFIX", "INCLUDE_DIR", "DLL", "OUT_DIR"],
}
GIVEN = None
# A locale whose ANSI code page, under Wine, is 1252.
WESTERN = dict(os.environ, LC_ALL="en_US.UTF-8")

TEXTS_RESULTS = """set InstallDir 0
set Build 0
set Hundred 0
set MinusOne 0
set Pending 0
delete parent 5
delete Step 0
delete Pending 0
delete Pending again -1
text UninstallString 0, read back the same
text OpenCommand 0, read back the same
text Quote 0, read back the same
text Apostrophe 0, read back the same
text AllQuotes 0, read back the same
text Dollars 0, read back the same
text LineBreaks 0, read back the same
text Empty 0, read back the same
text Longest 0, read back the same
longest is 1023 characters
text Unicode 0, read back the same
unicode key 0, its name read back the same
unicode value read back the same
stack as found"""
# Texts of the installer's as reg.exe, a reader of its own, lists them.
TEXTS = {"Quote": 'a"b', "Apostrophe": "O'Brien", "AllQuotes": "run `this` and \"that\" and 'those'",
         "Dollars": "costs $5, 100%, and $INSTDIR stays as it is"}
EDGES_RESULTS = """missing: set error
missing: number error
missing: delete value error
missing: delete key error
loaded: set 0
long texts: set 0, memory kept
""" + "".join(f"root {word}: set 0, read back {word}, delete key 0\n" for word in (
    "HKCR", "HKEY_CLASSES_ROOT", "HKCU", "HKEY_CURRENT_USER", "HKLM", "HKEY_LOCAL_MACHINE", "HKU",
    "HKEY_USERS", "HKCC", "HKEY_CURRENT_CONFIG")) + """root variable: set 0, read back HKCU, delete key 0
loaded once
stack as found"""
UNINSTALL_RESULTS = """uninstall: delete value 0
uninstall: delete key 0
uninstall: delete key again -1
uninstall: loaded, the DLL kept
uninstall: unloaded, the DLL deleted
uninstall: unloaded again, nothing done
uninstall: after the unload, delete key error
stack as found"""
# The error a root word that is no root stops the compile with.
NO_ROOT = ("!error: Quorvane: the root HKLN is none of HKCR, HKCU, HKLM, HKU, HKCC, HKEY_CLASSES_ROOT, "
           "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG, a number or a variable")
LONG_ROWS = ["Ascii1023", "Utf8Bytes1024", "Cyrillic1000", "Cjk1000", "Cjk1023", "OutsideTheBmp511"]
LONG_KEYS = ["HKLM\\Software\\Quorvane Long Text", "HKLM\\Software\\QL"]
# Texts that Windows-1252 lacks: CJK, and a letter it would write as a look-alike.
LACKED_ROWS = ["Cjk100", "Macron600"]


def lines_of(path):
    return checks.read_output(path).splitlines()


class NsisTest(unittest.TestCase):
    def setUp(self):
        self.out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        self.wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], self.out)

    def makensis(self, script, outfile, include, dll, *defines, what="", environment=None):
        log = self.out / "makensis.log"
        code, output = checks.run_to_file(
            ["makensis", "-V2", "-WX", f'-X!addincludedir "{include}"', f"-DQUORVANE_DLL_SOURCE={dll}",
             *defines, f"-DOUTFILE={outfile}", str(script)], log, env=environment)
        self.assertEqual(code, 0, f"makensis failed{what}\n{output}")

    def install(self, program, *arguments, what="", wine=None):
        code, output = (wine or self.wine).run(str(program), *arguments)
        self.assertEqual(code, 0, f"{program.name} failed{what}\n{output}")

    def in_view(self, key, view, *value):
        code, output = self.wine.reg("query", key, *value, f"/reg:{view}")
        return code == 0, output


class Texts(NsisTest):
    def test_the_installer_records_the_documented_results(self):
        key = "HKLM\\Software\\Quorvane NSIS Texts"
        self.wine.delete_in_both_views(key)
        installer = self.out / "texts.exe"
        self.makensis(HERE / "texts" / "texts.nsi", installer, GIVEN["INCLUDE_DIR"], GIVEN["DLL"])
        self.install(installer, "/S")
        results = lines_of(self.out / "quorvane_texts.txt")
        print("\n".join(results), flush=True)
        expected = TEXTS_RESULTS.splitlines()
        self.assertEqual(results, expected, "unexpected results:\n" + checks.differences(expected, results))

        there, listed = self.in_view(key, "64")
        self.assertTrue(there, f"the key is not in the 64-bit view\n{listed}")
        for pattern, wrong in [(r" +InstallDir +REG_SZ +C:\\Program Files\\Quorvane Texts",
                                "InstallDir is not the 64-bit Program Files folder"),
                               (r" +Build +REG_DWORD +0x466", "Build is not 0x466"),
                               (r" +Hundred +REG_DWORD +0x64", "Hundred is not 0x64"),
                               (r" +MinusOne +REG_DWORD +0xffffffff", "MinusOne is not 0xffffffff")]:
            self.assertTrue(any(re.fullmatch(pattern, line) for line in listed.splitlines()),
                            f"{wrong}\n{listed}")
        texts = self.in_view(key + "\\Texts", "64")[1]
        for name, text in TEXTS.items():
            self.assertRegex(texts, rf"(?m)^ +{name} +REG_SZ +{re.escape(text)}$",
                             f"{name} is not {text!r} as reg.exe reads it")
        self.assertFalse(self.in_view(key + "\\Pending", "64")[0], "the Pending key is still there")
        self.assertFalse(self.in_view(key, "32")[0], "the installer wrote to the 32-bit view")
        self.wine.reg("delete", key, "/f", "/reg:64")


class Edges(NsisTest):
    def expect_results(self, program, results, expected, *arguments):
        self.install(self.out / program, *arguments)
        written = self.out / results
        self.assertTrue(written.exists(), f"{program} wrote no {results}")
        found, wanted = lines_of(written), expected.splitlines()
        self.assertEqual(found, wanted, checks.differences(wanted, found) + f"\n{program}: unexpected results")

    def test_the_include_at_its_edges(self):
        key = "HKLM\\Software\\Quorvane Edges"
        self.wine.delete_in_both_views(key)
        for build, defines in [("unicode", []), ("ansi", ["-DANSI"])]:
            with self.subTest(build):
                for made in self.out.glob("edges*"):
                    made.unlink()
                self.makensis(HERE / "edges" / "edges.nsi", self.out / "edges.exe",
                              GIVEN["INCLUDE_DIR"], GIVEN["DLL"], *defines, what=f" ({build})")
                self.expect_results("edges.exe", "edges.txt", EDGES_RESULTS, "/S")
                self.assertTrue(self.in_view(key, "64", "/v", "Text")[0],
                                f"the set after the DLL was found wrote nothing ({build})")
                self.assertFalse(self.in_view(key, "64", "/v", "Number")[0],
                                 f"a call without its DLL wrote a value ({build})")
                # _?= runs the uninstaller where it is, and waits for it.
                self.expect_results("edges_uninstall.exe", "edges_uninstall.txt", UNINSTALL_RESULTS,
                                    "/S", "_?=" + in_wine.windows_path(self.out))
                self.assertFalse(self.in_view(key, "64")[0],
                                 f"the uninstaller left the key ({build})")


class Roots(NsisTest):
    def test_a_word_that_is_no_root_stops_the_compile(self):
        script = self.out / "no_root.nsi"
        # After a root of each form that passes, which must leave nothing
        # of theirs behind for the word.
        script.write_text('Unicode true\nOutFile "no_root.exe"\n!include "Quorvane.nsh"\nSection\n'
                          '  !insertmacro QuorvaneDeleteKey ${QUORVANE_HKLM} "Software\\Quorvane Edges" $0\n'
                          '  !insertmacro QuorvaneDeleteKey -2147483646 "Software\\Quorvane Edges" $0\n'
                          '  !insertmacro QuorvaneDeleteKey $1 "Software\\Quorvane Edges" $0\n'
                          '  !insertmacro QuorvaneDeleteKey HKLN "Software\\Quorvane Edges" $0\nSectionEnd\n')
        code, output = checks.run_to_file(["makensis", "-V2", f'-X!addincludedir "{GIVEN["INCLUDE_DIR"]}"',
                                           str(script)], self.out / "no_root.log")
        self.assertNotEqual(code, 0, f"a script with the root HKLN compiled\n{output}")
        self.assertIn(NO_ROOT, output, "the compile did not say which root is wrong")


def long_rows(code, read, long_key, short_key):
    """The lines of every row, each call giving CODE and reading back READ,
    and each long key path LONG_KEY (a pattern); then the key path every
    system takes, SHORT_KEY."""
    lines = []
    for row in LONG_ROWS:
        lines += [f"{row} value {code}, read back {read}", f"{row} name {code}, read back {read}",
                  f"{row} name deleted {code}", f"{row} key ({long_key})"]
    lines += [f"Cjk350 value {code}, read back {read}", f"Cjk350 name {code}, read back {read}",
              f"Cjk350 name deleted {code}", f"Cjk240Key key {short_key}", "stack as found"]
    return lines


class LongText(NsisTest):
    def run_installer(self, mode, expected, *defines, environment=None):
        """Builds and runs the installer in OUT_DIR/MODE; each of its lines
        must match the same line of EXPECTED, a regular expression each."""
        folder = self.out / mode
        folder.mkdir()
        self.makensis(HERE / "long_text" / "long_text.nsi", folder / "long_text.exe",
                      GIVEN["INCLUDE_DIR"], GIVEN["DLL"], *defines, what=f" ({mode})",
                      environment=environment)
        wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], folder, environment)
        self.install(folder / "long_text.exe", "/S", what=f" ({mode})", wine=wine)
        found = lines_of(folder / "long_text.txt")
        print("\n".join(found), flush=True)
        self.assertEqual(len(found), len(expected),
                         f"{len(found)} lines, where {len(expected)} were expected ({mode})")
        for number, (line, pattern) in enumerate(zip(found, expected), 1):
            self.assertRegex(line, f"^(?:{pattern})$",
                             f'line {number} ({mode}): "{line}", expected "{pattern}"')

    def test_the_longest_texts_arrive_whole(self):
        self.wine.delete_in_both_views(*LONG_KEYS)
        self.run_installer("utf8", long_rows(0, "the same", "whole|refused, nothing written", "whole"))
        self.wine.delete_in_both_views(*LONG_KEYS)
        self.run_installer("without_manifest", long_rows(1113, "different", "refused, nothing written",
                                                         "refused, nothing written"),
                           "-DWITHOUT_UTF8_MANIFEST", environment=WESTERN)
        for key in LONG_KEYS:
            for view in ("64", "32"):
                self.assertFalse(self.in_view(key, view)[0],
                                 f"a refusing installer wrote {key} (/reg:{view})")
        self.wine.delete_in_both_views(*LONG_KEYS)
        accents = []
        for row in ("Accents100", "Accents600"):
            accents += [f"{row} value 0, read back the same", f"{row} name 0, read back the same",
                        f"{row} name deleted 0"]
        for row in LACKED_ROWS:
            accents += [f"{row} value 1113, read back different", f"{row} name 1113, read back different",
                        f"{row} name deleted 1113"]
        self.run_installer("ansi_code_page", accents + ["stack as found"], "-DANSI_CODE_PAGE",
                           environment=WESTERN)
        key = LONG_KEYS[0]
        for row in LACKED_ROWS:
            self.assertFalse(self.in_view(key, "64", "/v", row)[0], f"a text its code page lacks was written ({row})")
        names = self.in_view(key + "\\Names", "64")[1]
        self.assertNotIn("REG_SZ", names, "a name its code page lacks was written")
        self.wine.delete_in_both_views(*LONG_KEYS)


if __name__ == "__main__":
    GIVEN, test_case = checks.mode_arguments(__doc__, {
        "texts": (NAMES["texts"], Texts), "edges": (NAMES["edges"], Edges),
        "roots": (NAMES["roots"], Roots),
        "long-text": (NAMES["long-text"], LongText)})
    unittest.main(defaultTest=test_case.__name__)
