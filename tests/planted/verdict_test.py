#!/usr/bin/env python3
"""The runner's verdicts (plant.py) over results made for them, without a
copy or a build: a named test that did not run is no catch, a script's
failure is what it said last, a row is left unrun only where its test
needs a mount namespace that the system refuses, and a run with a row
never reported fails; a Wine server of a copy's prefix is ended before
the copy is deleted, and no other, nor one under another root; and a
verdict is kept for the next run only while nothing it could depend on
has changed, a copy taking the files that the state follows from, and a
run that ends in another state keeping nothing.

  verdict_test.py"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import ctest_listing  # noqa: E402
import faults  # noqa: E402
import kept_verdicts  # noqa: E402
import plant  # noqa: E402
import source_copies  # noqa: E402

SCRIPT = ctest_listing.Test({"name": "a_script", "command": ["python3", "check.py"]})
OTHER = ctest_listing.Test({"name": "another_script", "command": ["python3", "other.py"]})
ROW = faults.Fault("a_row", "native", "f", "", "", ["a_script", "another_script"],
                   all_of=["the words of the failure"])


class VerdictTest(unittest.TestCase):
    def test_a_named_test_without_a_result_is_not_caught(self):
        found = {"a_script": ("fail", "the words of the failure\n")}
        self.assertEqual(plant.verdict(ROW, [SCRIPT, OTHER], found), "another_script did not run",
                         "a row whose test never ran was taken for caught")

    def test_a_scripts_failure_is_what_it_said_last(self):
        early = "the words of the failure, long before it\n" + "a line of what it ran\n" * 60
        late = "a line of what it ran\n" * 60 + "the words of the failure\n"
        for output, caught in ((early, False), (late, True)):
            found = {t.full_name: ("fail", output) for t in (SCRIPT, OTHER)}
            problem = plant.verdict(ROW, [SCRIPT, OTHER], found)
            self.assertEqual(problem is None, caught,
                             f"words printed long before a script's failure were taken for its failure: "
                             f"{problem!r}" if not caught else f"a script's last words were not: {problem!r}")


class NotRunHereTest(unittest.TestCase):
    NEEDS_MOUNTS = ctest_listing.Test({"name": "needs_mounts", "command": ["python3", "mounts.py"],
                                       "properties": [{"name": "LABELS", "value": ["scripts", "mounts"]}]})

    def setUp(self):
        self.addCleanup(setattr, plant, "MOUNTS_REFUSED", plant.MOUNTS_REFUSED)

    def test_only_a_row_that_needs_a_refused_namespace_is_not_run(self):
        inventory = {t.full_name: t for t in (SCRIPT, self.NEEDS_MOUNTS)}
        needs = faults.Fault("needs", "native", "f", "", "", ["needs_mounts"])
        plain = faults.Fault("plain", "native", "f", "", "", ["a_script"])
        plant.MOUNTS_REFUSED = None
        self.assertIsNone(plant.not_run_here(needs, inventory),
                          "a row was not run where mount namespaces can be made")
        plant.MOUNTS_REFUSED = "refused here"
        self.assertIsNone(plant.not_run_here(plain, inventory),
                          "a row that needs no mount namespace was not run where none can be made")
        self.assertIn("needs_mounts needs a mount namespace: refused here", plant.not_run_here(needs, inventory) or "",
                      "a row that needs a mount namespace was run where none can be made")


class RunTest(unittest.TestCase):
    CASES = [
        ("every row held", {"a": (True, 1), "b": (True, 1)}, 2, [], False),
        ("a row not held", {"a": (True, 1), "b": (False, 1)}, 2, [], True),
        ("a broken copy", {"a": (True, 1), "b": (True, 1)}, 2, ["copy"], True),
        ("a row never reported", {"a": (True, 1)}, 2, [], True),
    ]

    def test_a_run_fails_for_each_thing_not_as_it_must_be(self):
        for what, reports, planted, broken, fails in self.CASES:
            with self.subTest(what):
                self.assertEqual(plant.failed(reports, planted, broken), fails,
                                 f"the run's exit with {what} is wrong")


def git(tree, *arguments):
    subprocess.run(["git", "-C", str(tree), "-c", "user.name=t", "-c", "user.email=t@invalid",
                    *arguments], check=True, capture_output=True)


class EndServersTest(unittest.TestCase):
    def test_a_server_whose_prefix_is_in_the_copy_is_ended_and_no_other(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            # Stand-ins for Wine servers, named as they are: one of a prefix
            # of the copy whose folder is gone, one of a prefix beside it.
            server = folder / "wineserver64"
            server.symlink_to(shutil.which("sleep"))
            started = {where: subprocess.Popen([str(server), "600"],
                                               env=dict(os.environ, WINEPREFIX=str(folder / where / "win64")))
                       for where in ("copy/build/gone", "copy-beside")}
            # A copy as its rows leave it, its prefixes' folders gone.
            copy = plant.Copy.__new__(plant.Copy)
            copy.root, copy.log = folder / "copy", folder / "log"
            copy.build = copy.root / "build" / "windows"
            try:
                copy.stop_servers()
                ended = {where: process.poll() is not None for where, process in started.items()}
            finally:
                for process in started.values():
                    process.kill()
                    process.wait()
            self.assertEqual(ended, {"copy/build/gone": True, "copy-beside": False},
                             "the servers ended are not those whose prefix lies in the copy")
            self.assertIn("outlived its stop", (folder / "log").read_text())

    def test_a_server_in_another_root_is_left_however_its_prefix_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            copy, beside = folder / "copy", folder / "a root beside"
            beside.mkdir()
            # Processes as the system shows them: two servers of a prefix
            # named alike, one under this root, one under a root beside it.
            processes = folder / "proc"
            for pid, root in ((101, "/"), (102, beside)):
                entry = processes / str(pid)
                entry.mkdir(parents=True)
                (entry / "comm").write_text("wineserver64\n")
                (entry / "environ").write_bytes(b"WINEPREFIX=" + bytes(copy / "win64") + b"\0")
                (entry / "root").symlink_to(root)
            self.assertEqual(plant.servers_within(copy, processes), [101],
                             "a server in another root was taken for one of the copy's")


class KeptVerdictsTest(unittest.TestCase):
    """Over a small tree of its own, committed, with a table and a tool."""

    def setUp(self):
        self.tree = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (self.tree / "source.cpp").write_text("int f();\n")
        (self.tree / "table.py").write_text("ROWS = []\n")
        (self.tree / ".gitignore").write_text("/build/\n/dist/\n/out/\n__pycache__/\n")
        (self.tree / "link").symlink_to("source.cpp")
        (self.tree / "build" / "tools").mkdir(parents=True)
        (self.tree / "build" / "tools" / "tool").write_text("1\n")
        git(self.tree, "init", "-q")
        git(self.tree, "add", "source.cpp", "table.py")
        git(self.tree, "commit", "-q", "-m", "first")

    def state(self):
        return kept_verdicts.run_state(self.tree, self.tree / "table.py")

    def status_with(self, field):
        """The process's status read from a copy whose FIELD says otherwise,
        outside the tree."""
        status = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory())) / "status"
        status.write_text("".join(f"{line.split(':')[0]}:\t999\n" if line.split(":")[0] == field else line
                                  for line in pathlib.Path("/proc/self/status").read_text().splitlines(True)))
        kept_verdicts.PROCESS_STATUS = str(status)

    def test_the_state_changes_with_all_a_verdict_depends_on(self):
        changes = [
            ("a source's text", lambda: (self.tree / "source.cpp").write_text("int g();\n")),
            ("a new source", lambda: (self.tree / "new.h").write_text("")),
            ("a source's mode", lambda: (self.tree / "source.cpp").chmod(0o755)),
            ("a link's target", lambda: ((self.tree / "link").unlink(),
                                         (self.tree / "link").symlink_to("table.py"))),
            ("a commit", lambda: git(self.tree, "commit", "-q", "--allow-empty", "-m", "second")),
            ("a tag", lambda: git(self.tree, "tag", "v1.0.0")),
            ("what is staged", lambda: git(self.tree, "rm", "-q", "--cached", "table.py")),
            ("the table", lambda: (self.tree / "table.py").write_text("ROWS = [1]\n")),
            ("a tool in the tree", lambda: (self.tree / "build" / "tools" / "tool").write_text("2\n")),
            ("the environment", lambda: os.environ.__setitem__("QUORVANE_KEPT_TEST", "set")),
            ("the process's user", lambda: self.status_with("Uid")),
            ("the process's capabilities", lambda: self.status_with("CapEff")),
            ("the process's system call filter", lambda: self.status_with("Seccomp")),
        ]
        self.addCleanup(os.environ.pop, "QUORVANE_KEPT_TEST", None)
        self.addCleanup(setattr, kept_verdicts, "PROCESS_STATUS", kept_verdicts.PROCESS_STATUS)
        for what, change in changes:
            with self.subTest(what):
                before = self.state()
                change()
                self.assertNotEqual(self.state(), before, f"{what} changed and the verdicts were kept")

    def test_the_state_is_the_same_without_a_change_to_what_is_copied(self):
        before = self.state()
        (self.tree / "build" / "output.obj").write_text("built")
        (self.tree / "dist").mkdir()
        (self.tree / "dist" / "release.zip").write_text("packed")
        (self.tree / "__pycache__").mkdir()
        (self.tree / "__pycache__" / "table.cpython-311.pyc").write_text("cached")
        git(self.tree, "status", "--porcelain")
        self.assertEqual(self.state(), before, "build output, a cache or git's own files changed the state")

    def test_a_copy_takes_the_files_the_state_follows_from(self):
        (self.tree / "new.h").write_text("")
        (self.tree / "out").mkdir()
        (self.tree / "out" / "ignored.txt").write_text("ignored")
        before = self.state()
        (self.tree / "out" / "ignored.txt").write_text("changed")
        self.assertEqual(self.state(), before, "an ignored file changed the state")
        copy = self.tree / "build" / "copy"
        source_copies.copy_sources(self.tree, copy)
        taken = sorted(p.relative_to(copy).as_posix() for p in copy.rglob("*") if not p.is_dir())
        self.assertEqual(taken, [".gitignore", "link", "new.h", "source.cpp", "table.py"],
                         "a copy takes other files than the state follows from")
        # A tree that is no git work tree, an archive's: all of it but its build.
        plain = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (plain / "source.cpp").write_text("int f();\n")
        (plain / "build").mkdir()
        (plain / "build" / "output.obj").write_text("built")
        source_copies.copy_sources(plain, plain / "dist" / "copy")
        self.assertEqual(sorted(p.name for p in (plain / "dist" / "copy").iterdir()), ["source.cpp"],
                         "a copy of a tree outside git takes other files than all but its build")

    def test_a_run_that_ends_in_another_state_keeps_nothing(self):
        work = self.tree / "work"
        work.mkdir()
        row = faults.Fault("row", "native", "f", "a", "b", ["t"])
        self.assertFalse(kept_verdicts.save(work, "before", "after", {}), "a first run that ended in another "
                         "state saved its verdicts")
        state = self.state()
        self.assertTrue(kept_verdicts.save(work, state, self.state(), {"row": (True, repr(row), "caught: row")}))
        (self.tree / "source.cpp").write_text("int edited_during_the_run();\n")
        self.assertFalse(kept_verdicts.save(work, state, self.state(), {"other": (True, repr(row), "caught")}),
                         "a run whose tree was edited before it ended in another state saved its verdicts")
        self.assertEqual(kept_verdicts.saved(work, state), {},
                         "a verdict was kept from a run whose tree was edited before its end")

    def test_only_rows_as_they_must_be_are_kept_for_their_state_and_row(self):
        work = self.tree / "work"
        work.mkdir()
        row, other = (faults.Fault(name, "native", "f", "a", "b", ["t"]) for name in ("row", "other"))
        kept_verdicts.save(work, "one", "one", {"row": (True, repr(row), "caught: row"),
                                         "missed": (False, repr(row), "NOT CAUGHT: missed")})
        kept_verdicts.save(work, "one", "one", {"other": (True, repr(other), "caught: other")})
        rows = kept_verdicts.saved(work, "one")
        self.assertEqual(kept_verdicts.line_of(rows, "row", row), "caught: row",
                         "a row's verdict was lost when another row was judged")
        self.assertIsNone(kept_verdicts.line_of(rows, "missed", row), "a row not caught was kept")
        changed = faults.Fault("row", "native", "f", "a", "c", ["t"])
        self.assertIsNone(kept_verdicts.line_of(rows, "row", changed), "a changed row kept its verdict")
        self.assertEqual(kept_verdicts.saved(work, "two"), {}, "verdicts were kept for another state")
        kept_verdicts.save(work, "one", "one", {"row": (False, repr(row), "NOT CAUGHT: row")})
        self.assertIsNone(kept_verdicts.line_of(kept_verdicts.saved(work, "one"), "row", row),
                          "a row not caught now kept the verdict it had")


if __name__ == "__main__":
    unittest.main()
