#!/usr/bin/env python3
"""One commit, one build: scripts/package.sh in a clone of the sources'
HEAD, and in a git archive export of it run with no git to be had, must
give the same zips byte for byte, whose BUILD-INFO.txt calls them a
development build of VERSION at that commit and names it and its date. The
same commit tagged vVERSION (and vVERSION-rc1 beside it), in a clone and in an export of that clone, is
the release: both give the same zips again, whose BUILD-INFO.txt and
CHANGELOG.md carry the commit's date and whose README calls it no
development build. A clone of the tagged commit with a change not
committed, and one whose only tag is another (vVERSION-rc1), are
development builds, and the first says it holds changes not committed.
Skipped (77) where the sources are no git work tree.

QUORVANE_BUILD_INFO_COPIES, when set, names the copies packaged (of
clone, tagged, clone-export, tagged-export, changed, other-tag), and only
their checks are made: a row of the table of planted faults packages the
ones its fault shows in.

  build_info_test.py SOURCE_DIR OUT_DIR VERSION [unittest arguments]"""
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import archives  # noqa: E402
import checks  # noqa: E402
import source_copies  # noqa: E402

GIVEN = None
COPIES = ["clone", "tagged", "clone-export", "tagged-export", "changed", "other-tag"]
SIGNATURE = "signature: none: Quorvane.dll is not signed"


def git(*arguments):
    return subprocess.run(["git", *arguments], capture_output=True, text=True, check=True).stdout


def info(out, copy, name):
    """The file NAME of the release zip that COPY made."""
    (zip_path,) = (out / copy / "dist").glob("Quorvane-*-win32.zip")
    return archives.read_from_zip(zip_path, name).decode()


class BuildInfoTest(unittest.TestCase):
    def test_one_commit_gives_one_build_and_a_tag_makes_it_the_release(self):
        source, out, version = GIVEN["SOURCE_DIR"], pathlib.Path(GIVEN["OUT_DIR"]), GIVEN["VERSION"]
        shutil.rmtree(out, ignore_errors=True)
        no_git = out / "no-git"
        no_git.mkdir(parents=True)
        (no_git / "git").write_text('#!/bin/sh\necho "git is not to be used here" >&2\nexit 127\n')
        (no_git / "git").chmod(0o755)
        git("clone", "-q", "--no-local", source, str(out / "clone"))
        # The untagged build, even where the sources are the release.
        subprocess.run(["git", "-C", str(out / "clone"), "tag", "-d", f"v{version}"],
                       capture_output=True)
        git("clone", "-q", "--no-local", source, str(out / "tagged"))
        # Tagged as the release and as a candidate before it: either tag
        # beside the release's leaves it the release.
        git("-C", str(out / "tagged"), "tag", f"v{version}")
        git("-C", str(out / "tagged"), "tag", f"v{version}-rc1")
        git("clone", "-q", "--no-local", str(out / "tagged"), str(out / "changed"))
        with open(out / "changed" / "README.md", "a") as readme:
            readme.write("\nA change not committed.\n")
        git("clone", "-q", "--no-local", str(out / "clone"), str(out / "other-tag"))
        git("-C", str(out / "other-tag"), "tag", f"v{version}-rc1")
        for clone in ("clone", "tagged"):
            export = out / f"{clone}-export"
            export.mkdir()
            archive = subprocess.Popen(["git", "-C", str(out / clone), "archive", "HEAD"],
                                       stdout=subprocess.PIPE)
            subprocess.run(["tar", "-x", "-C", str(export)], stdin=archive.stdout, check=True)
            archive.stdout.close()
            self.assertEqual(archive.wait(), 0, f"git archive failed in the {clone}")

        copies = os.environ.get("QUORVANE_BUILD_INFO_COPIES", " ".join(COPIES)).split()
        unknown = set(copies) - set(COPIES)
        self.assertFalse(unknown, f"QUORVANE_BUILD_INFO_COPIES names copies there are not: {unknown}")
        shared = source_copies.cores_shared(len(copies))
        without_git = dict(shared, PATH=f"{no_git}:{os.environ['PATH']}")
        with concurrent.futures.ThreadPoolExecutor(len(copies)) as pool:
            runs = dict(zip(copies, pool.map(
                lambda copy: source_copies.package(
                    out / copy, out / f"{copy}.log",
                    environment=without_git if copy.endswith("-export") else shared),
                copies)))
        for copy, (code, output) in runs.items():
            self.assertEqual(code, 0, f"package.sh failed in the {copy}\n{output}")
        for copy in {"clone-export", "tagged-export"} & set(copies):
            self.assertNotIn("git is not to be used here", runs[copy][1],
                             f"package.sh called git in the {copy}")
        for clone in (c for c in ("clone", "tagged") if {c, f"{c}-export"} <= set(copies)):
            for made in sorted((out / clone / "dist").iterdir()):
                exported = out / f"{clone}-export" / "dist" / made.name
                self.assertEqual(made.read_bytes(), exported.read_bytes(),
                                 f"{made.name} differs between a clone and an export of the same "
                                 f"commit ({clone})")

        commit = git("-C", source, "rev-parse", "HEAD").strip()
        commit_date = git("-C", source, "log", "-1", "--format=%cI").strip()
        day = commit_date.split("T")[0]
        expected = (f"Quorvane {version}\ndevelopment build of {version} at {commit[:12]}, not a "
                    f"release\ncommit: {commit}\ncommit date: {commit_date}\n{SIGNATURE}")
        if "clone" in copies:
            said = info(out, "clone", "BUILD-INFO.txt").rstrip("\n")
            self.assertEqual(said, expected, f"an untagged build's BUILD-INFO.txt says \"{said}\", "
                             f"not \"{expected}\"")
            readme = info(out, "clone", "README.md").splitlines()
            self.assertIn(f"> **A development build of {version} at {commit[:12]}, not a release.**",
                          readme, "an untagged build's README does not call it a development build")
            self.assertEqual(readme.count(readme[0]), 1, f"an untagged build's README has its title "
                             f"{readme[0]!r} {readme.count(readme[0])} times")
            self.assertIn("Not yet released: the entry is dated when the release is tagged.",
                          info(out, "clone", "CHANGELOG.md").splitlines(),
                          "an untagged build's CHANGELOG.md dates the entry")
        if "other-tag" in copies:
            said = info(out, "other-tag", "BUILD-INFO.txt").rstrip("\n")
            self.assertEqual(said, expected, f"a build whose tag is v{version}-rc1 says \"{said}\", "
                             f"not \"{expected}\"")
        if "changed" in copies:
            with_changes = expected.replace(f"\n{SIGNATURE}", f"\nchanges not committed: yes\n{SIGNATURE}")
            said = info(out, "changed", "BUILD-INFO.txt").rstrip("\n")
            self.assertEqual(said, with_changes, f"a tagged build with a change not committed says "
                             f"\"{said}\", not \"{with_changes}\"")
        if "tagged" in copies:
            expected = (f"Quorvane {version}\nrelease: v{version} of {day}\ncommit: {commit}\n"
                        f"commit date: {commit_date}\n{SIGNATURE}")
            said = info(out, "tagged", "BUILD-INFO.txt").rstrip("\n")
            self.assertEqual(said, expected, f"a tagged build's BUILD-INFO.txt says \"{said}\", "
                             f"not \"{expected}\"")
            self.assertNotRegex(info(out, "tagged", "README.md"), r"(?m)^> \*\*A development build",
                                "the release's README calls it a development build")
            changelog = info(out, "tagged", "CHANGELOG.md")
            self.assertIn(f"## [{version}] - {day}", changelog.splitlines(),
                          f"the release's CHANGELOG.md does not date its entry {day}")
            self.assertNotIn("Not yet released", changelog,
                             "the release's CHANGELOG.md calls it not yet released")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["SOURCE_DIR", "OUT_DIR", "VERSION"])
    work_tree = subprocess.run(["git", "-C", GIVEN["SOURCE_DIR"], "rev-parse", "--show-toplevel"],
                               capture_output=True, text=True)
    if shutil.which("git") is None or work_tree.stdout.strip() != GIVEN["SOURCE_DIR"]:
        print(f"skipped: {GIVEN['SOURCE_DIR']} is not a git work tree")
        sys.exit(77)
    unittest.main()
