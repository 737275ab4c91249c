#!/usr/bin/env python3
"""scripts/zip_tree.py with a folder of zips to reuse: a zip taken from
there is byte for byte the zip it would make again, and one is taken
whenever, and only when, it was made of the same files, by their names and
bytes, by the same zip_tree.py. The folder keeps the last used zips only.

  zip_reuse_test.py WORK_DIR [unittest arguments]"""
import pathlib
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import checks  # noqa: E402
import zip_tree  # noqa: E402

GIVEN = None
MARK = b"taken from the folder"


def content_changed(folder, _):
    (folder / "bin" / "tool.exe").write_bytes(b"MZ tool, version 2")


def file_renamed(folder, _):
    (folder / "bin" / "tool.exe").rename(folder / "bin" / "tool2.exe")


def file_moved(folder, _):
    (folder / "bin" / "tool.exe").rename(folder / "tool.exe")


def zipper_changed(_, zipper):
    zipper.write_text(zipper.read_text().replace("# The earliest time", "# The first time"))


# What a folder or the zipper undergoes between two zips with one folder
# of reused zips: each makes the second zip anew.
CHANGES = [content_changed, file_renamed, file_moved, zipper_changed]


class ZipReuseTest(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(GIVEN["WORK_DIR"]) / self.id().rsplit(".", 1)[-1]
        shutil.rmtree(self.work, ignore_errors=True)
        self.folder = self.work / "folder"
        (self.folder / "bin").mkdir(parents=True)
        (self.folder / "README.txt").write_bytes(b"read")
        (self.folder / "LICENSE.txt").write_bytes(b"meMIT")
        (self.folder / "bin" / "tool.exe").write_bytes(b"MZ tool, version 1")
        self.zipper = self.work / "zip_tree.py"
        shutil.copy(zip_tree.__file__, self.zipper)
        self.reused = self.work / "reused"
        self.made = 0

    def zipped(self, reuse=True):
        """The zip of the folder as it is now, made with the folder of
        reused zips, or without it: its bytes."""
        self.made += 1
        target = self.work / f"{self.made}.zip"
        command = [sys.executable, str(self.zipper), str(self.folder), str(target)]
        run = subprocess.run(command + ([str(self.reused)] if reuse else []), capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, f"zip_tree.py failed: {run.stderr}")
        return target.read_bytes()

    def stored(self):
        return sorted(self.reused.glob("*.zip"))

    def mark_stored(self):
        """Each zip stored marked, so that only a zip taken from the folder
        ends with the mark."""
        for path in self.stored():
            path.write_bytes(path.read_bytes() + MARK)

    def test_the_same_files_take_the_zip_stored(self):
        fresh = self.zipped(reuse=False)
        self.assertTrue(self.zipped() == fresh, "a zip made to be stored differs from one made without")
        self.mark_stored()
        self.assertTrue(self.zipped() == fresh + MARK,
                        "the same files were zipped again, not taken from the folder")
        self.assertEqual(len(self.stored()), 1, "a zip taken from the folder was stored again")

    def test_each_change_makes_the_zip_anew(self):
        for change in CHANGES:
            with self.subTest(change.__name__):
                self.setUp()
                self.zipped()
                self.mark_stored()
                change(self.folder, self.zipper)
                self.assertTrue(self.zipped() == self.zipped(reuse=False),
                                f"{change.__name__}: the zip made before was taken")

    def test_the_folder_keeps_the_last_used_zips(self):
        tool = self.folder / "bin" / "tool.exe"
        first = tool.read_bytes()
        self.zipped()
        for build in range(zip_tree.STORED_AT_MOST):
            if build == zip_tree.STORED_AT_MOST - 1:
                # Used again, the first zip is no longer the one used least
                # lately: build 0's is.
                tool.write_bytes(first)
                self.zipped()
            tool.write_bytes(f"MZ tool, build {build}".encode())
            self.zipped()
        self.assertEqual(len(self.stored()), zip_tree.STORED_AT_MOST, "not the zips used last alone are stored")
        self.assertEqual(list(self.reused.glob("*.partial")), [], "a zip half stored was left")
        self.mark_stored()
        tool.write_bytes(first)
        self.assertTrue(self.zipped().endswith(MARK), "the zip used lately was dropped")
        tool.write_bytes(b"MZ tool, build 0")
        self.assertFalse(self.zipped().endswith(MARK), "the zip used least lately was stored still")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["WORK_DIR"])
    unittest.main()
