#!/usr/bin/env python3
"""The reach of the table of planted faults (faults.py). Every failure
message that a Python or shell check of the tree can print (the text of
each problems.append(...), self.fail(...), sys.exit("...") and
fail "...") must be the words of a row, or stand among the table's
UNPLANTED messages with the reason it has no row; and every GoogleTest
program of the PRESET build must have a row that names one of its tests.
A scan over a small tree of its own first shows that it sees each form.

  reach_test.py SOURCE_DIR BUILD_DIR PRESET [unittest arguments]"""
import ast
import pathlib
import re
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import ctest_listing  # noqa: E402
import faults  # noqa: E402

GIVEN = None
# The checks are the tests' and the benchmarks'; what the scripts print is
# theirs to tell a user, checked by the tests.
CHECKS = ("tests", "bench")
PYTHON_FAILURES = {("problems", "append"), ("self", "fail"), ("sys", "exit")}
# fail "..." in a shell script, the message up to its closing quote.
SHELL_FAILURE = re.compile(r'(?:^|[\s;&|{(])fail "((?:[^"\\]|\\.)*)"')
# What a shell message holds besides its text: variables and commands.
SHELL_EXPANSION = re.compile(r"\$(\{[^}]*\}|\([^)]*\)|\w+)")
# Shorter pieces ("; ", ": ") say nothing of their own.
SHORTEST_PIECE = 10


def python_messages(path):
    """(line, pieces) of each failure message in the Python file PATH: its
    texts between what is filled in when it is printed."""
    found = []
    for node in ast.walk(ast.parse(path.read_text(), str(path))):
        if not (isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and
                isinstance(node.func.value, ast.Name) and node.args and
                (node.func.value.id, node.func.attr) in PYTHON_FAILURES):
            continue
        pieces = [n.value for n in ast.walk(node.args[0])
                  if isinstance(n, ast.Constant) and isinstance(n.value, str)]
        found.append((node.lineno, pieces))
    return found


def shell_messages(path):
    found = []
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        if line.lstrip().startswith("#"):
            continue
        for message in SHELL_FAILURE.finditer(line):
            found.append((number, SHELL_EXPANSION.split(message.group(1))[::2]))
    return found


def messages(tree):
    """(file, line, pieces) of every failure message in TREE whose text can
    be told apart: one that is only a variable, such as self.fail(problem),
    prints a message made where the scan finds it."""
    found = []
    for path in sorted(p for folder in CHECKS if (tree / folder).is_dir() for p in (tree / folder).rglob("*")):
        relative = path.relative_to(tree)
        if not path.is_file():
            continue
        scan = python_messages if path.suffix == ".py" else shell_messages if path.suffix == ".sh" else None
        for line, pieces in scan(path) if scan else []:
            pieces = [p.strip() for p in pieces if len(p.strip()) >= SHORTEST_PIECE]
            if pieces:
                found.append((relative.as_posix(), line, pieces))
    return found


def said_by_a_row(pieces, words):
    return any(w in p or p in w for p in pieces for w in words)


def unplanted(found, rows, exempt):
    """The messages of FOUND that no row's words say and no exemption names,
    and the exemptions that name no message."""
    words = [w for row in rows if not row.control for w in (*row.all_of, *row.any_of)]
    missing, used = [], set()
    for file, line, pieces in found:
        if said_by_a_row(pieces, words):
            continue
        exempted = [e for e in exempt if e[0] == file and any(e[1] in p for p in pieces)]
        used.update(exempted)
        if not exempted:
            missing.append(f"{file}:{line}: {' … '.join(pieces)!r}")
    return missing, [f"{e[0]}: {e[1]!r}" for e in exempt if e not in used]


def programs_without_a_row(listed, rows, preset):
    """The GoogleTest programs among the LISTED tests of which no row of
    PRESET names a test."""
    rows = [r for r in rows if preset in r.presets and not r.control]
    programs = {}
    for test in listed:
        if test.program:
            programs.setdefault(test.program, []).append(test)
    return sorted(program for program, tests in programs.items()
                  if not any(faults.selects(s, t) for r in rows for s in r.tests for t in tests))


class ReachTest(unittest.TestCase):
    def test_the_scan_finds_each_form_of_message(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = pathlib.Path(folder)
            (tree / "tests").mkdir()
            (tree / "tests" / "check.py").write_text(
                'problems.append(f"{program}: a problem no row names")\n'
                'self.fail("a test failure no row names")\n'
                'sys.exit("an exit no row names: " + name)\n'
                'self.fail(problem)\n')
            (tree / "tests" / "check.sh").write_text(
                '[ -f "$1" ] || fail "a script failure no row names: $1"\n'
                '# fail "a comment is no message"\n')
            (tree / "scripts").mkdir()
            (tree / "scripts" / "tool.sh").write_text('fail "a script of the tree, no check"\n')
            missing, _ = unplanted(messages(tree), [], [])
            self.assertEqual(len(missing), 4, "the scan did not find each form of message, and only "
                             "those:\n" + "\n".join(missing))
            said = faults.Fault("said", "native", "tests/check.py", "", "", [],
                                all_of=["a test failure no row names"])
            control = faults.Fault("said_by_a_control", "native", "tests/check.py", "", "", [],
                                   all_of=["a problem no row names"], control=True)
            exempt = ("tests/check.sh", "a script failure", "the reason")
            elsewhere = ("tests/check.sh", "an exit no row names", "in another file than the message's")
            missing, unused = unplanted(messages(tree), [said, control],
                                        [exempt, elsewhere, ("tests/check.py", "nowhere", "")])
            self.assertTrue(any("a problem no row names" in m for m in missing),
                            "a control row's words were taken to cover a message")
            self.assertTrue(any("an exit no row names" in m for m in missing),
                            "an exemption covered its words in another file than its own")
            self.assertEqual(len(missing), 2, "a row's words or an exemption did not cover a message:\n" +
                             "\n".join(missing))
            self.assertEqual(unused, ["tests/check.sh: 'an exit no row names'", "tests/check.py: 'nowhere'"],
                             "an exemption that names no message was taken")

    def test_every_failure_message_has_a_row_or_its_reason(self):
        missing, unused = unplanted(messages(pathlib.Path(GIVEN["SOURCE_DIR"])), faults.ROWS,
                                    faults.UNPLANTED)
        self.assertEqual(missing, [], "failure messages that no row of tests/planted/faults.py says, "
                         "nor its UNPLANTED:\n" + "\n".join(missing))
        self.assertEqual(unused, [], "UNPLANTED messages no check prints:\n" + "\n".join(unused))

    def test_a_program_is_named_by_a_row_of_its_preset(self):
        listed = [ctest_listing.Test({"name": name, "command": [program, "--gtest_filter=" + name]})
                  for program, name in (("/b/one.exe", "One.Case"), ("/b/two.exe", "Two.Case"),
                                        ("/b/three.exe", "Three.Case"))]
        listed.append(ctest_listing.Test({"name": "Four.Case", "command": ["/b/four.exe", "--gtest_filter=Four.Case"],
                              "properties": [{"name": "LABELS", "value": ["win32"]}]}))
        listed.append(ctest_listing.Test({"name": "a_script", "command": ["python3", "check.py"]}))
        # The Wine tier's programs, each started through the same script.
        for program in ("five", "six"):
            listed.append(ctest_listing.Test({
                "name": f"win64/{program.title()}.Case",
                "command": ["/t/wine_run.sh", "/b/wine/win64", f"/b/{program}.exe",
                            f"--gtest_filter={program.title()}.Case"],
                "properties": [{"name": "LABELS", "value": ["wine"]}]}))
        rows = [faults.Fault("names_one", "native", "f", "", "", [faults.Matching(r"One\..*")]),
                faults.Fault("names_four_by_its_label", "native", "f", "", "", [faults.Label("win32")]),
                faults.Fault("names_two_elsewhere", "windows", "f", "", "", ["Two.Case"]),
                faults.Fault("names_three_as_a_control", "native", "f", "", "", ["Three.Case"],
                             control=True),
                faults.Fault("names_five", "native", "f", "", "", ["win64/Five.Case"])]
        self.assertEqual(programs_without_a_row(listed, rows, "native"),
                         ["six.exe (wine)", "three.exe ()", "two.exe ()"],
                         "the programs of which no row of the preset names a test were not found")

    def test_every_googletest_program_has_a_row(self):
        build = pathlib.Path(GIVEN["BUILD_DIR"])
        listed = ctest_listing.listed(build, build / "tests-listed.json")
        self.assertTrue(any(t.program for t in listed), "the build lists no GoogleTest program")
        unnamed = programs_without_a_row(listed, faults.ROWS, GIVEN["PRESET"])
        self.assertEqual(unnamed, [], f"GoogleTest programs of the {GIVEN['PRESET']} build that no row "
                         "names a test of")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["SOURCE_DIR", "BUILD_DIR", "PRESET"])
    unittest.main()
