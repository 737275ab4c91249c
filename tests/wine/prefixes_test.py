#!/usr/bin/env python3
"""The Wine prefixes that wine_run.sh makes share nothing a program can
write: no file of a prefix is a link to one of its template's or of a
sibling's; in one prefix, a program appends to the hosts file, copies a
file over msvcrt.dll, and Wine updates the prefix as after an upgrade; the
template and a sibling prefix are unchanged, and the sibling's programs
still run. Two prefixes made at once make their template once. And a copy
of the template cut short is never taken for a prefix: the next run makes
it again.

  prefixes_test.py WINE_RUN OUT_DIR
    The test's prefixes are copies of a template of its own, made as the
    tree's is, so that a write that gets through changes no file another
    test uses."""
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import in_wine  # noqa: E402
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import placeholders  # noqa: E402

GIVEN = None
SYSTEM32 = "drive_c/windows/system32"
WRITES = ["echo planted>>C:\\windows\\system32\\drivers\\etc\\hosts",
          "copy /y C:\\windows\\system32\\notepad.exe C:\\windows\\system32\\msvcrt.dll"]


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def files_of(folder):
    """Each file below FOLDER by its device and inode, with its path."""
    return {(s.st_dev, s.st_ino): str(p) for p in pathlib.Path(folder).rglob("*")
            if p.is_file() and not p.is_symlink() for s in [p.stat()]}


def cut_to_its_headers(data):
    """Whether DATA is an image of Wine's own that holds its headers alone:
    one byte more, and they are all of it."""
    return placeholders.headers_of_a_wine_file(data + b"\0") == data


class PrefixesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = pathlib.Path(GIVEN["OUT_DIR"])
        checks.run_to_file(["rm", "-rf", "--one-file-system", str(cls.out)], "/dev/null")
        cls.out.mkdir(parents=True)
        # Copies of a template are tens of megabytes each: gone at the end.
        cls.addClassCleanup(checks.run_to_file, ["rm", "-rf", "--one-file-system", str(cls.out)],
                            "/dev/null")
        # A template of the test's own, made as the tree's is, by the first
        # two prefixes made from it, at once.
        templates = cls.out / "templates"
        templates.mkdir()
        cls.environment = dict(os.environ, QUORVANE_WINE_TEMPLATES=str(templates))
        cls.template = templates / "win64"
        cls.probes = [cls.out / name / "win64" for name in ("probe", "other_probe")]
        making = [(checks.started_alone([GIVEN["WINE_RUN"], str(probe), "--make"], stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=subprocess.STDOUT, env=cls.environment), out, probe)
                  for probe in cls.probes for out in [open(f"{probe.parent}.txt", "wb")]]
        cls.made = [checks.wait_bounded(process, in_wine.BOUND_SECONDS, f"making {probe}")
                    for process, _, probe in making]
        for _, out, _ in making:
            out.close()

    def setUp(self):
        for probe, code in zip(self.probes, self.made):
            output = pathlib.Path(f"{probe.parent}.txt").read_text(errors="replace")
            self.assertEqual(code, 0, f"no prefix could be made: {output}")

    def test_two_prefixes_made_at_once_make_their_template_once(self):
        logs = "".join(log.read_text(errors="replace") for probe in self.probes
                       for log in [pathlib.Path(f"{probe}.log")] if log.exists())
        self.assertEqual(logs.count("placeholders.py: "), 1,
                         "two prefixes made at once each made their template:\n" + logs[-2000:])

    def test_the_template_holds_no_whole_file_of_wines_own(self):
        files = [p for p in self.template.rglob("*") if p.is_file() and not p.is_symlink()]
        whole = [str(p.relative_to(self.template)) for p in files if p.suffix not in placeholders.READ_AS_DATA
                 and placeholders.headers_of_a_wine_file(p.read_bytes()) is not None]
        self.assertEqual(whole, [], "files of Wine's own still whole in the template")
        cut = [str(p.relative_to(self.template)) for p in files
               if p.suffix in placeholders.READ_AS_DATA and cut_to_its_headers(p.read_bytes())]
        self.assertEqual(cut, [], "a theme, which Wine reads as data, was cut")

    def prefix(self, name):
        """A prefix of this test's own, copied from its template, and how
        to run programs in it."""
        prefix = self.out / name / "win64"
        self.addCleanup(subprocess.call, [GIVEN["WINE_RUN"], str(prefix), "--stop"], env=self.environment)
        return prefix, in_wine.Wine(GIVEN["WINE_RUN"], str(prefix), self.out, self.environment)

    def test_a_write_in_one_prefix_reaches_no_other(self):
        one, in_one = self.prefix("one")
        sibling, in_sibling = self.prefix("sibling")
        for wine in (in_one, in_sibling):
            code, output = wine.run("cmd", "/c", "exit 2")
            self.assertEqual(code, 2, f"a fresh prefix's program exited with {code}: {output}")
        template = self.template
        inodes = {folder: files_of(folder) for folder in (template, one, sibling)}
        for a, b in ((one, template), (one, sibling), (sibling, template)):
            shared = inodes[a].keys() & inodes[b].keys()
            self.assertFalse(shared, f"{a} and {b} share files: " +
                             ", ".join(sorted(inodes[a][i] for i in shared)[:5]))
        files = [f"{SYSTEM32}/drivers/etc/hosts", f"{SYSTEM32}/msvcrt.dll"]
        before = {name: digest(template / name) for name in files}
        marker = self.out / "marker"
        marker.touch()
        time.sleep(1.1)
        for command in WRITES:
            in_one.run("cmd", "/c", command)
        # As after an upgrade of Wine: it updates the prefix's files.
        (one / ".update-timestamp").write_text("0\n")
        in_one.run("cmd", "/c", "exit 0", output="update.txt")

        written = subprocess.run(["find", str(template), "-type", "f", "-newer", str(marker)],
                                 capture_output=True, text=True).stdout.split()
        self.assertEqual(written, [], "a program in one prefix wrote the template's files")
        self.assertEqual({name: digest(template / name) for name in files}, before,
                         "a program in one prefix changed the template's files")
        code, hosts = in_sibling.run("cmd", "/c", "type C:\\windows\\system32\\drivers\\etc\\hosts")
        self.assertNotIn("planted", hosts, "a program in one prefix changed a sibling's hosts file")
        code, output = in_sibling.run("cmd", "/c", "exit 2")
        self.assertEqual(code, 2, f"after a write in another prefix, a program exited with {code}")

    def test_a_copy_cut_short_is_made_again(self):
        cut, in_cut = self.prefix("cut")
        # A tar that copies all, then fails: the copy ends as one cut short.
        fake = self.out / "fake"
        fake.mkdir()
        (fake / "tar").write_text(f'#!/bin/sh\n{shutil.which("tar")} "$@" || exit\n'
                                  'case " $* " in *" -xf "*) exit 1 ;; esac\n')
        (fake / "tar").chmod(0o755)
        environment = dict(self.environment, PATH=f"{fake}:{os.environ['PATH']}")
        code, output = checks.run_to_file([GIVEN["WINE_RUN"], str(cut), "cmd", "/c", "exit 0"],
                                          self.out / "cut.txt", env=environment)
        self.assertNotEqual(code, 0, f"wine_run.sh went on after its copy failed: {output}")
        left = cut / "left by the copy cut short"
        left.write_text("")
        code, output = in_cut.run("cmd", "/c", "exit 0")
        self.assertEqual(code, 0, f"the run after a copy cut short failed: {output}")
        self.assertFalse(left.exists(), "a copy cut short was taken for a prefix")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["WINE_RUN", "OUT_DIR"])
    unittest.main()
