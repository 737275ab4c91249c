#!/usr/bin/env python3
"""clang_tidy.py's marks of clean readings, over a source of its own: a
source found clean is not read again while nothing it was read with
changes; a change to any of those (a header it includes, a NOLINT, a
macro's definition that no line expands, an option of its compile
command, a .clang-tidy file, the tool's version, clang_tidy.py itself)
has it read again, and each such change here makes a finding, which a
stale mark would hide. A source with findings, or whose clang-tidy fails
without one, is never marked, nor passed.

  tidy_marks_test.py CLANG_TIDY WORK_DIR [CleanReadings | NeverMarked]"""
import json
import os
import pathlib
import shutil
import stat
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402

GIVEN = None
CLANG_TIDY = pathlib.Path(__file__).resolve().parent / "clang_tidy.py"
CONFIGURATION = """Checks: '-*,bugprone-narrowing-conversions,bugprone-macro-parentheses'
WarningsAsErrors: '*'
HeaderFilterRegex: '.*'
"""
# Its macro is expanded nowhere: only its definition is read.
HEADER = "#define TWICE(x) ((x) * 2)\ninline int Shown(int given) { return given + 1; }\n"
SOURCE = """#include "shown.h"

int Unused(int parameter) { return 0; }

int Narrowed(double given) {
#ifdef QUORVANE_NARROW
  int narrowed = given;
  return narrowed;
#endif
  int kept = given;  // NOLINT(bugprone-narrowing-conversions)
  return Shown(kept);
}
"""
# The clang-tidy given, as the tree's own script; and one of another
# version, which finds more.
TOOL = """#!/bin/sh
exec "{tool}" "$@"
"""
NEWER_TOOL = """#!/bin/sh
if [ "$1" = --version ]; then echo "LLVM version 999.0.0"; exit 0; fi
exec "{tool}" --checks=misc-unused-parameters "$@"
"""
# A clang-tidy that fails, saying nothing a finding says.
FAILING_TOOL = """#!/bin/sh
if [ "$1" = --version ]; then exec "{tool}" --version; fi
echo "clang-tidy stopped" >&2
exit 3
"""


def tool_as(tree, script):
    tool = tree / "clang-tidy"
    tool.write_text(script.format(tool=GIVEN["CLANG_TIDY"]))
    tool.chmod(tool.stat().st_mode | stat.S_IXUSR)


def header_narrows(tree):
    (tree / "src/shown.h").write_text("inline int Shown(double given) { int shown = given; return shown; }\n")


def macro_unparenthesized(tree):
    header = tree / "src/shown.h"
    header.write_text(header.read_text().replace("((x) * 2)", "x * 2"))


def nolint_dropped(tree):
    source = tree / "src/source.cpp"
    source.write_text(source.read_text().replace("  // NOLINT(bugprone-narrowing-conversions)", ""))


def narrowing_defined(tree):
    commands = tree / "build/compile_commands.json"
    entries = json.loads(commands.read_text())
    entries[0]["command"] = entries[0]["command"].replace(" -c ", " -DQUORVANE_NARROW -c ")
    commands.write_text(json.dumps(entries))


def configuration_checks_more(tree):
    (tree / "src/.clang-tidy").write_text(
        CONFIGURATION.replace("bugprone-narrowing-conversions", "bugprone-narrowing-conversions,"
                              "misc-unused-parameters"))


def tool_newer(tree):
    tool_as(tree, NEWER_TOOL)


def script_as_it_is(tree):
    """The tree read by clang_tidy.py as it is, after an earlier copy of it
    that checked less marked it clean."""
    (tree / "older_clang_tidy.py").unlink()


# What the reading depends on, each changed so that the source has a finding.
CHANGES = [("a header it includes", header_narrows), ("its NOLINT", nolint_dropped),
           ("a macro's definition", macro_unparenthesized), ("clang_tidy.py", script_as_it_is),
           ("an option of its compile command", narrowing_defined),
           ("a .clang-tidy file", configuration_checks_more), ("the tool's version", tool_newer)]


class TidyMarks(unittest.TestCase):
    def tree(self, name):
        """A tree of one clean source, its build's compile commands, and the
        clang-tidy to read it with."""
        tree = pathlib.Path(GIVEN["WORK_DIR"]) / name
        shutil.rmtree(tree, ignore_errors=True)
        (tree / "src").mkdir(parents=True)
        (tree / "build").mkdir()
        (tree / "src/.clang-tidy").write_text(CONFIGURATION)
        (tree / "src/shown.h").write_text(HEADER)
        (tree / "src/source.cpp").write_text(SOURCE)
        command = f"c++ -std=c++17 -Wall -o source.o -c {tree / 'src/source.cpp'}"
        (tree / "build/compile_commands.json").write_text(json.dumps(
            [{"directory": str(tree / "build"), "file": str(tree / "src/source.cpp"), "command": command}]))
        tool_as(tree, TOOL)
        if name == script_as_it_is.__name__:
            # A finding that an earlier clang_tidy.py, which gave clang-tidy
            # none of the checks that find it, did not see.
            header_narrows(tree)
            (tree / "older_clang_tidy.py").write_text(CLANG_TIDY.read_text().replace(
                '[clang_tidy, "--quiet",', '[clang_tidy, "--quiet", "--checks=-*,misc-unused-using-decls",'))
        return tree

    def tidy(self, tree, run):
        """clang_tidy.py over TREE, its RUN-th time: its exit code and its
        last line. A tree that holds an older clang_tidy.py is read by it."""
        script = tree / "older_clang_tidy.py"
        code, output = checks.run_to_file(
            [sys.executable, str(script if script.exists() else CLANG_TIDY), str(tree / "clang-tidy"),
             str(tree / "src"), str(tree / "build"), str(tree / "work")], tree / f"run{run}.txt")
        return code, output.strip().splitlines()[-1] if output.strip() else output


class CleanReadings(TidyMarks):
    def found_clean_then_left(self, name, saved):
        """The tree NAME once clang_tidy.py has found its source clean and
        then left it unread. The two readings are made the first time it is
        asked for; after that the tree is put back as they left it, at the
        same place, so that its marks still name its files. SAVED holds the
        trees as they were left."""
        tree = pathlib.Path(GIVEN["WORK_DIR"]) / name
        if name in saved:
            shutil.rmtree(tree)
            shutil.copytree(saved[name], tree, symlinks=True)
            return tree
        tree = self.tree(name)
        code, last = self.tidy(tree, 1)
        self.assertEqual((code, last), (0, "clang-tidy: 1 sources, 0 with findings, 0 not read again: "
                                           "unchanged since they were found clean"),
                         f"the fixture's source is not clean on its first reading ({name})")
        code, last = self.tidy(tree, 2)
        self.assertIn("1 not read again", last, f"a clean source unchanged was read again ({name})")
        saved[name] = tree.with_name(name + " as read")
        shutil.rmtree(saved[name], ignore_errors=True)
        shutil.copytree(tree, saved[name], symlinks=True)
        return tree

    def test_a_clean_source_is_not_read_again_until_what_it_was_read_with_changes(self):
        saved = {}
        for said, change in CHANGES:
            with self.subTest(said):
                tree = self.found_clean_then_left(
                    script_as_it_is.__name__ if change is script_as_it_is else "clean", saved)
                change(tree)
                code, last = self.tidy(tree, 3)
                self.assertEqual(code, 1, f"a change to {said} did not have the source read again: {last}")
                self.assertIn("1 with findings", last, f"after a change to {said}: {last}")


class NeverMarked(TidyMarks):
    def test_a_clang_tidy_that_fails_without_a_finding_fails(self):
        tree = self.tree("failing")
        tool_as(tree, FAILING_TOOL)
        for run in (1, 2):
            code, last = self.tidy(tree, run)
            output = (tree / f"run{run}.txt").read_text()
            self.assertEqual(code, 1, f"a clang-tidy that failed was taken for clean on its reading {run}: {last}")
            self.assertIn("clang-tidy exited with 3", output, f"the failure was not said on its reading {run}")

    def test_a_source_with_findings_is_read_every_time(self):
        tree = self.tree("findings")
        header_narrows(tree)
        for run in (1, 2):
            code, last = self.tidy(tree, run)
            self.assertEqual(code, 1, f"a source with findings passed on its reading {run}: {last}")
            self.assertIn("1 with findings, 0 not read again", last,
                          f"a source with findings was taken for clean on its reading {run}")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["CLANG_TIDY", "WORK_DIR"])
    os.environ.pop("QUORVANE_TIDY_SOURCES", None)
    unittest.main()
