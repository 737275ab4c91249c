#!/usr/bin/env python3
"""Builds a copy of the sources, then raises the project's version in that
same tree and builds again: the DLL's version resource must follow.

  version_follows_test.py SOURCE_DIR OUT_DIR [unittest arguments]"""
import pathlib
import re
import shutil
import subprocess
import sys
import unittest

import pefile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import source_copies  # noqa: E402

GIVEN = None


def file_version(dll):
    fixed = pefile.PE(str(dll)).VS_FIXEDFILEINFO[0]
    return (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
            fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)


class VersionFollowsTest(unittest.TestCase):
    def build(self, source, build):
        for step, command in [("configure", ["cmake", "--preset", "package", "-B", str(build),
                                             "-DQUORVANE_BUILD_TESTS=OFF",
                                             "-DQUORVANE_BUILD_BENCHMARKS=OFF",
                                             "-DQUORVANE_BUILD_EXAMPLES=OFF"]),
                              ("build", ["cmake", "--build", str(build), "--target", "Quorvane"])]:
            code, output = checks.run_to_file(command, build.parent / f"{step}.log", cwd=source)
            self.assertEqual(code, 0, f"the {step} failed:\n{output}")
        return file_version(build / "Quorvane.dll")

    def test_a_raised_version_reaches_the_dll(self):
        out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(out, ignore_errors=True)
        source, build = out / "src", out / "build"
        source_copies.copy_sources(GIVEN["SOURCE_DIR"], source)
        before = self.build(source, build)
        bumped = before[:3] + (before[3] + 1,)
        lists = source / "CMakeLists.txt"
        shown = [".".join(map(str, v)) for v in (before, bumped)]
        text, raised = re.subn(rf"^project\(Quorvane VERSION {re.escape(shown[0])} ",
                               f"project(Quorvane VERSION {shown[1]} ", lists.read_text(),
                               flags=re.MULTILINE)
        self.assertEqual(raised, 1, "could not raise the version in CMakeLists.txt")
        lists.write_text(text)
        after = self.build(source, build)
        self.assertEqual(after, bumped, f"raised {shown[0]} to {shown[1]}, but the rebuilt DLL says "
                         + ".".join(map(str, after)))


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["SOURCE_DIR", "OUT_DIR"])
    unittest.main()
