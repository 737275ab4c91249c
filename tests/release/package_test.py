#!/usr/bin/env python3
"""scripts/package.sh on two fresh copies of the sources, in two different
places, one with a blank in its path and compiled from nothing, the other
from the compiler cache that the suite gives it: the zips must be byte for
byte the same, the benchmark's installers, which ship in neither, must
build in the path with a blank too, both SHA256SUMS must check, each zip
must hold exactly its files, and the DLL in both must be the one the other
tests ran. One copy's dist/ is kept in OUT_DIR, and the release unpacked,
to be looked into.

  package_test.py SOURCE_DIR TESTED_DLL OUT_DIR [unittest arguments]"""
import concurrent.futures
import pathlib
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import archives  # noqa: E402
import source_copies  # noqa: E402

GIVEN = None
RELEASE_FILES = """BUILD-INFO.txt CHANGELOG.md LICENSE README.md SECURITY.md SHA256SUMS
bin/Quorvane.dll examples/inno/example.iss examples/nsis/example.nsi examples/sample_host.c
include/quorvane.h inno/Quorvane.iss lib/Quorvane.def lib/Quorvane.lib
lib/cmake/Quorvane/QuorvaneConfig.cmake lib/cmake/Quorvane/QuorvaneConfigVersion.cmake
lib/libQuorvane.dll.a nsis/Quorvane.nsh""".split()
KIT_FILES = """BUILD-INFO.txt LICENSE Quorvane.dll README.md SHA256SUMS notices/gcc-runtime.txt
notices/googletest.txt notices/mingw-w64.txt quorvane_bench.exe quorvane_kit.exe
quorvane_wine_codepage_tests.exe quorvane_wine_concurrency_tests.exe quorvane_wine_tests.exe
quorvane_wine_utf8_tests.exe quorvane_write.exe reader_test.cmd run-tests.cmd sample_host.exe
sample_host_test.cmd""".split()
# The kit's sources, at the paths its programs' failure messages name, and
# those names as the programs hold them.
KIT_SOURCES = r"(bench|examples|harness|include|platform|tests)/.*\.(c|cpp|h|rc|manifest)"
NAMED_SOURCE = r"^\./((bench|examples|harness|include|platform|tests)/[A-Za-z0-9_./-]+\.(c|cpp|h))$"
# The zip's README stands alone: nothing of the sources' README's machinery,
# nothing outside the zip; and it says what a user must know.
README_NEVER = ["<!--", "tests/", "scripts/", "prefix"]
README_SAYS = ["under Wine 8.0", "never run on XP", "run-tests.cmd", "SECURITY.md"]


class PackageTest(unittest.TestCase):
    def package(self, copy, environment):
        """package.sh in a fresh copy of the sources; its output."""
        source_copies.copy_sources(GIVEN["SOURCE_DIR"], copy)
        return source_copies.package(copy, f"{copy}.log", environment=environment)

    def unpacked(self, zip_path, folder, left_out=None):
        """ZIP unpacked into FOLDER, its own sums checked; the files it holds."""
        top = archives.unzip(zip_path, folder)
        self.assertTrue(archives.sums_check(top), f"{zip_path.name}: its SHA256SUMS does not check")
        found = sorted(p.relative_to(top).as_posix() for p in top.rglob("*") if p.is_file())
        return [f for f in found if not (left_out and re.fullmatch(left_out, f))]

    def test_two_copies_make_the_same_release_of_the_tested_dll(self):
        out = pathlib.Path(GIVEN["OUT_DIR"])
        for old in ("copies", "dist", "unpacked", "kit"):
            shutil.rmtree(out / old, ignore_errors=True)
        copies = [out / "copies" / "first", out / "copies" / "second copy"]
        shared = source_copies.cores_shared(2)
        # The first copy takes its objects from the suite's compiler cache,
        # where one is given, so they were compiled in another tree; the
        # second compiles anew.
        cached = {k: v for k, v in shared.items() if k != "CCACHE_DISABLE"}
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            runs = list(pool.map(self.package, copies, [cached, shared]))
        for number, (code, output) in enumerate(runs, 1):
            self.assertEqual(code, 0, f"package.sh failed in copy {number}\n{output}")
        # The benchmark's installers, which the release leaves out, built in
        # the copy whose path has a blank: makensis reads the folder of
        # their include as a line of script.
        code, output = checks.run_to_file(
            ["cmake", "--build", str(copies[1] / "build/package"), "--target", "quorvane_bench_installers"],
            f"{copies[1]}.installers.log")
        self.assertEqual(code, 0, f"{output[-2000:]}\nthe benchmark's installers did not build in a path "
                         "with a blank")
        first, second = (copy / "dist" for copy in copies)
        cache = (copies[0] / "build/package/CMakeCache.txt").read_text()
        version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.MULTILINE).group(1)
        release_zip, kit_zip = f"Quorvane-{version}-win32.zip", f"Quorvane-{version}-win32-tests.zip"
        for name in (release_zip, kit_zip, "SHA256SUMS"):
            self.assertEqual((first / name).read_bytes(), (second / name).read_bytes(),
                             f"{name} differs between the two copies")

        dist = out / "dist"
        shutil.copytree(first, dist)
        self.assertTrue(archives.sums_check(dist), "dist/SHA256SUMS does not check")
        listed = [line.split("  ", 1)[1] for line in (dist / "SHA256SUMS").read_text().splitlines()]
        self.assertEqual(listed, [release_zip, kit_zip],
                         f"dist/SHA256SUMS lists {listed}, not the two zips")

        self.assertEqual(self.unpacked(dist / release_zip, out / "unpacked"), RELEASE_FILES,
                         f"{release_zip} holds other files")
        self.assertEqual(self.unpacked(dist / kit_zip, out / "kit", KIT_SOURCES), KIT_FILES,
                         f"{kit_zip} holds other files")
        unpacked, kit = out / "unpacked" / release_zip[:-4], out / "kit" / kit_zip[:-4]
        # A failure names its source file as GoogleTest saw it; the kit holds each.
        named = set()
        for program in kit.glob("*.exe"):
            strings = subprocess.run(["strings", "-a", str(program)], capture_output=True,
                                     text=True, check=True).stdout
            named.update(m.group(1) for m in re.finditer(NAMED_SOURCE, strings, re.MULTILINE))
        for source in sorted(named):
            self.assertTrue((kit / source).is_file(),
                            f"the kit's programs name {source}, which the kit does not hold")
        shutil.rmtree(kit)

        dll = (unpacked / "bin/Quorvane.dll").read_bytes()
        self.assertEqual(dll, pathlib.Path(GIVEN["TESTED_DLL"]).read_bytes(),
                         "the release's DLL is not the one the tests ran")
        self.assertEqual(archives.read_from_zip(dist / kit_zip, "Quorvane.dll"), dll,
                         "the kit's DLL is not the release's")
        self.assertIn(b"@echo off\r\n", archives.read_from_zip(dist / kit_zip, "run-tests.cmd"),
                      "run-tests.cmd lacks Windows line ends")
        self.assertIn("Copyright (c) 2026 Quorvane Project", (unpacked / "LICENSE").read_text(),
                      "LICENSE lacks the copyright line")
        changelog = (unpacked / "CHANGELOG.md").read_text()
        self.assertRegex(changelog, rf"(?m)^## \[{re.escape(version)}\]",
                         f"CHANGELOG.md has no entry for {version}")
        self.assertNotRegex(changelog, r"(?m)^## \[Unreleased\]",
                            f"CHANGELOG.md ships an [Unreleased] section: what the zip holds is {version}")
        info = (unpacked / "BUILD-INFO.txt").read_text().splitlines()
        self.assertEqual(info[0], f"Quorvane {version}", "BUILD-INFO.txt does not start with the version")
        # Copies without git are no release, and this one is not signed.
        development = f"development build of {version} at an unknown commit, not a release"
        self.assertEqual(info[1], development,
                         f"BUILD-INFO.txt does not call the build what it is: {info[1]}")
        self.assertIn("signature: none: Quorvane.dll is not signed", info,
                      "BUILD-INFO.txt does not say the DLL is unsigned")
        self.assertIn("this build is not signed", runs[0][1], "package.sh did not say the build is unsigned")

        readme = (unpacked / "README.md").read_text()
        self.assertIn(f"> **A {development}.**", readme.splitlines(),
                      "the zip's README does not call the build what it is")
        table = subprocess.run([sys.executable, str(pathlib.Path(__file__).parent / "readme_table.py"),
                                str(unpacked)], capture_output=True, text=True)
        self.assertEqual(table.returncode, 0,
                         f"the zip's README lists its files otherwise: {table.stderr}")
        self.assertEqual(readme.splitlines()[0], "# Quorvane",
                         "the zip's README does not start with its title")
        for outside in README_NEVER:
            self.assertNotIn(outside, readme, f'the zip\'s README names "{outside}"')
        for said in README_SAYS:
            self.assertIn(said, readme, f'the zip\'s README does not say "{said}"')


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["SOURCE_DIR", "TESTED_DLL", "OUT_DIR"])
    unittest.main()
