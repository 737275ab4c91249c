#!/usr/bin/env python3
"""The release and the test kit of this build, packed by
scripts/release/pack.sh as package.sh packs its own build: the zips and
their SHA256SUMS in DIST_DIR, the release unpacked, for the tests that use
them, into UNPACKED_DIR: the folder the zip holds all of itself in. Its sums must check, and its DLL must be the one the
other tests ran. Its zips are kept in ZIPS_DIR, from which the next pack of
the same files takes them (scripts/zip_tree.py).

  pack_test.py SOURCE_DIR BUILD_DIR TESTED_DLL DIST_DIR UNPACKED_DIR ZIPS_DIR [unittest arguments]"""
import hashlib
import pathlib
import shutil
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import archives  # noqa: E402

GIVEN = None


def digest(path):
    return hashlib.sha256(path.read_bytes()).digest()


class PackTest(unittest.TestCase):
    def test_the_build_packed_is_the_release_of_the_tested_dll(self):
        dist, unpacked = pathlib.Path(GIVEN["DIST_DIR"]), pathlib.Path(GIVEN["UNPACKED_DIR"])
        for old in (dist, unpacked.parent):
            shutil.rmtree(old, ignore_errors=True)
        zips = pathlib.Path(GIVEN["ZIPS_DIR"])
        before = {z.name: z.stat().st_mtime_ns for z in zips.glob("*.zip")}
        code, output = checks.run_to_file(
            [str(pathlib.Path(GIVEN["SOURCE_DIR"]) / "scripts/release/pack.sh"), GIVEN["BUILD_DIR"],
             str(dist), GIVEN["ZIPS_DIR"]], dist.parent / "pack.log")
        self.assertEqual(code, 0, f"pack.sh failed\n{output}")
        self.assertTrue(archives.sums_check(dist), "dist/SHA256SUMS does not check")
        release_zip, = dist.glob("Quorvane-*-win32.zip")
        self.assertEqual(archives.unzip(release_zip, unpacked.parent), unpacked,
                         f"{release_zip.name} unpacks into another folder")
        self.assertTrue(archives.sums_check(unpacked), f"{release_zip.name}: its SHA256SUMS does not check")
        self.assertEqual((unpacked / "bin/Quorvane.dll").read_bytes(),
                         pathlib.Path(GIVEN["TESTED_DLL"]).read_bytes(),
                         "the release's DLL is not the one the tests ran")
        # Made or taken by this pack: an earlier one may have kept the same.
        used = {digest(z) for z in zips.glob("*.zip") if before.get(z.name) != z.stat().st_mtime_ns}
        for packed in dist.glob("*.zip"):
            self.assertTrue(digest(packed) in used, f"{packed.name} is not kept for the next pack")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["SOURCE_DIR", "BUILD_DIR", "TESTED_DLL", "DIST_DIR", "UNPACKED_DIR",
                                       "ZIPS_DIR"])
    unittest.main()
