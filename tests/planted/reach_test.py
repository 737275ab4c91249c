#!/usr/bin/env python3
"""The reach of the table of planted faults (faults.py), by the tests the
PRESET build's CTest lists. Every test that is not a GoogleTest case must
be named by a row of that build, or stand in the table's WITHOUT_A_ROW with
the reason it has none; every GoogleTest program must have a row that names
one of its tests, in each tier it runs in; and every program the Wine tier
runs must be one the kit runs too (KIT_PROGRAMS, the kit's list, comma
separated, or none in a build without either), or stand in OUTSIDE_THE_KIT
with its reason. The table's controls are those the runner's own test
(runner_rows.py) holds. And a test that runs programs in a prefix whose
server a fixture's cleanup stops requires that fixture. Each rule is first shown over a small listing of
its own.

  reach_test.py BUILD_DIR PRESET KIT_PROGRAMS [unittest arguments]"""
import pathlib
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import ctest_listing  # noqa: E402
import faults  # noqa: E402
import runner_rows  # noqa: E402

GIVEN = None
# How the Wine tier starts each of its programs.
WINE_RUN = "wine_run.sh"
# The kit's list in a build that has no Wine tier.
NO_KIT = "none"


def rows_of(rows, preset):
    return [r for r in rows if preset in r.presets and not r.control]


def naming(rows, test):
    """The names of the ROWS that name TEST."""
    return [r.name for r in rows if any(faults.selects(s, test) for s in r.tests)]


def tests_without_a_row(listed, rows, exempt, preset):
    """Of the LISTED tests of PRESET that are not GoogleTest cases: those
    that no row names and no exemption covers; the exemptions that a row
    now covers too; and the exemptions that name no test listed."""
    rows = rows_of(rows, preset)
    exempt = [e for e in exempt if preset in e.presets]
    missing, covered, used = [], [], set()
    for test in (t for t in listed if not t.googletest):
        named_by = naming(rows, test)
        exempted = [i for i, e in enumerate(exempt) if any(faults.selects(s, test) for s in e.tests)]
        used.update(exempted)
        if exempted and named_by:
            covered.append(f"{test.name}: covered by row {named_by[0]}, drop the exemption")
        elif not exempted and not named_by:
            missing.append(test.name)
    unused = [f"{', '.join(map(str, e.tests))}: {e.why}" for i, e in enumerate(exempt) if i not in used]
    return missing, covered, unused


def programs_without_a_row(listed, rows, preset):
    """The GoogleTest programs among the LISTED tests of which no row of
    PRESET names a test."""
    rows = rows_of(rows, preset)
    programs = {}
    for test in listed:
        if test.program:
            programs.setdefault(test.program, []).append(test)
    return sorted(program for program, tests in programs.items()
                  if not any(naming(rows, t) for t in tests))


def wine_tier_programs(listed):
    """The programs, by name without .exe, that the LISTED tests start
    through the Wine tier's script."""
    return {pathlib.PureWindowsPath(t.command[2]).stem for t in listed
            if len(t.command) > 2 and pathlib.Path(t.command[0]).name == WINE_RUN and
            t.command[2].endswith(".exe")}


def programs_outside_the_kit(listed, kit, exempt):
    """The Wine tier's programs that the KIT does not run and no exemption
    names, and the exemptions that name no program of the tier or one the
    kit runs."""
    programs = wine_tier_programs(listed)
    exempt = dict(exempt)
    missing = sorted(p for p in programs if p not in kit and p not in exempt)
    unused = sorted(f"{p}: {why}" for p, why in exempt.items() if p not in programs or p in kit)
    return missing, unused


def prefixes_without_their_fixture(listed):
    """The tests among LISTED that run programs in a prefix whose server a
    fixture's cleanup stops, and do not require that fixture, each with the
    fixture: such a test may run after the stop, or have its server
    stopped under it. The prefix is what wine_run.sh takes:
    QUORVANE_RUN_IN_PREFIX where it is set, else the one named."""
    stopped = {t.command[1]: f for t in listed if t.stops_a_server for f in t.cleans_up}
    # A stop that ends no fixture runs when CTest likes, under a test maybe.
    wrong = [f"{t.name}: ends no fixture" for t in listed if t.stops_a_server and not t.cleans_up]
    for test in listed:
        chosen = test.environment.get("QUORVANE_RUN_IN_PREFIX")
        used = [chosen] if chosen else [a for a in test.command[1:] if a in stopped]
        wrong += [f"{test.name}: {stopped[p]}" for p in used
                  if not test.stops_a_server and p in stopped and stopped[p] not in test.requires]
    return sorted(wrong)


def listing(name, command, labels=(), **properties):
    return ctest_listing.Test({"name": name, "command": command,
                               "properties": [{"name": "LABELS", "value": list(labels)}] +
                               [{"name": key, "value": value} for key, value in properties.items()]})


class ReachTest(unittest.TestCase):
    def test_a_test_is_named_by_a_row_or_exempt(self):
        listed = [listing(name, ["python3", f"{name}.py"]) for name in
                  ("by_name", "by_label", "by_expression", "a_control_names", "exempt", "exempt_and_named",
                   "named_elsewhere", "nothing_names")]
        listed[1] = listing("by_label", ["python3", "by_label.py"], ["checked"])
        listed.append(listing("One.Case", ["/b/one.exe", "--gtest_filter=One.Case"]))
        rows = [faults.Fault("names_it", "native", "f", "", "", ["by_name", "exempt_and_named"]),
                faults.Fault("names_by_label", "native", "f", "", "", [faults.Label("checked")]),
                faults.Fault("names_by_expression", "native", "f", "", "", [faults.Matching(r"by_exp.*")]),
                faults.Fault("a_control", "native", "f", "", "", ["a_control_names"], control=True),
                faults.Fault("in_another_build", "windows", "f", "", "", ["named_elsewhere"])]
        exempt = [faults.Exempt("native", ["exempt"], "a reason"),
                  faults.Exempt("native", [faults.Matching(r"exempt_and_.*")], "a reason a row outgrew"),
                  faults.Exempt("native", ["no_such_test"], "a test since gone"),
                  faults.Exempt("windows", ["no_test_of_this_build"], "another build's")]
        missing, covered, unused = tests_without_a_row(listed, rows, exempt, "native")
        self.assertEqual(missing, ["a_control_names", "named_elsewhere", "nothing_names"],
                         "the tests that no row of the build names and no exemption covers were not found")
        self.assertEqual(covered, ["exempt_and_named: covered by row names_it, drop the exemption"],
                         "an exemption that a row covers too was not reported")
        self.assertEqual(unused, ["no_such_test: a test since gone"],
                         "the exemptions that name no test were not found")

    def test_a_program_is_named_by_a_row_of_its_preset(self):
        listed = [listing(name, [program, "--gtest_filter=" + name])
                  for program, name in (("/b/one.exe", "One.Case"), ("/b/two.exe", "Two.Case"),
                                        ("/b/three.exe", "Three.Case"))]
        listed.append(listing("Four.Case", ["/b/four.exe", "--gtest_filter=Four.Case"], ["win32"]))
        listed.append(listing("a_script", ["python3", "check.py"]))
        # The Wine tier's programs, each started through the same script.
        for program in ("five", "six"):
            listed.append(listing(f"win64/{program.title()}.Case",
                                  ["/t/wine_run.sh", "/b/wine/win64", f"/b/{program}.exe",
                                   f"--gtest_filter={program.title()}.Case"], ["win64"]))
        rows = [faults.Fault("names_one", "native", "f", "", "", [faults.Matching(r"One\..*")]),
                faults.Fault("names_four_by_its_label", "native", "f", "", "", [faults.Label("win32")]),
                faults.Fault("names_two_elsewhere", "windows", "f", "", "", ["Two.Case"]),
                faults.Fault("names_three_as_a_control", "native", "f", "", "", ["Three.Case"],
                             control=True),
                faults.Fault("names_five", "native", "f", "", "", ["win64/Five.Case"])]
        self.assertEqual(programs_without_a_row(listed, rows, "native"),
                         ["six.exe (win64)", "three.exe ()", "two.exe ()"],
                         "the programs of which no row of the preset names a test were not found")

    def test_the_wine_tiers_programs_are_the_kits(self):
        def wine_run(name, program, *arguments):
            return listing(name, ["/t/wine_run.sh", "/b/wine/win64", f"/b/{program}.exe", *arguments], ["win64"])
        listed = [wine_run("win64/One.Case", "in_the_kit", "--gtest_filter=One.Case"),
                  wine_run("win32/One.Case", "in_the_kit", "--gtest_filter=One.Case"),
                  wine_run("win64/whole", "left_out", "--code-page=932"),
                  wine_run("win64/bench", "exempt"),
                  wine_run("win64/in_both", "exempt_and_in_the_kit"),
                  listing("win64/script", ["/t/wine_run.sh", "/b/wine/win64", "cmd", "/c", "Z:\\b\\check.cmd"]),
                  listing("native_case", ["/b/native.exe", "--gtest_filter=A.Case"]),
                  listing("wine_stop", ["/t/wine_run.sh", "/b/wine/win64", "--stop"])]
        missing, unused = programs_outside_the_kit(
            listed, ["in_the_kit", "exempt_and_in_the_kit"],
            [("exempt", "runs apart"), ("exempt_and_in_the_kit", "now run"), ("gone", "no longer built")])
        self.assertEqual(missing, ["left_out"], "the Wine tier's programs the kit does not run were not found")
        self.assertEqual(unused, ["exempt_and_in_the_kit: now run", "gone: no longer built"],
                         "the exemptions of programs the kit runs, or the tier does not, were not found")

    def test_the_tables_controls_are_the_runners(self):
        # Each control of the table is a kind that the runner's own test
        # shows held, by the same name, and each kind shown is in the table.
        table = sorted(r.name for r in faults.ROWS if r.control)
        shown = sorted(r.name for r in runner_rows.CONTROLS)
        self.assertEqual(table, shown, "the table's controls are not those the runner's own test holds")

    def test_a_test_in_a_prefix_requires_the_fixture_that_stops_it(self):
        stop = ["/t/wine_run.sh", "/b/wine/win64", "--stop"]
        listed = [listing("wine_stop", stop, FIXTURES_CLEANUP=["win64"]),
                  listing("wine32_stop", ["/t/wine_run.sh", "/b/wine/win32", "--stop"], FIXTURES_CLEANUP=["win32"]),
                  listing("named_and_required", ["/t/wine_run.sh", "/b/wine/win64", "/b/a.exe"],
                          FIXTURES_REQUIRED=["win64"]),
                  listing("named_not_required", ["/t/wine_run.sh", "/b/wine/win64", "/b/a.exe"]),
                  listing("given_to_a_script", ["python3", "check.py", "/b/wine/win64"],
                          FIXTURES_REQUIRED=["release"]),
                  listing("win32/chosen", ["/t/wine_run.sh", "/b/wine/win64", "/b/a.exe"],
                          FIXTURES_REQUIRED=["win32"], ENVIRONMENT=["QUORVANE_RUN_IN_PREFIX=/b/wine/win32"]),
                  listing("win32/chosen_not_required", ["/t/wine_run.sh", "/b/wine/win64", "/b/a.exe"],
                          FIXTURES_REQUIRED=["win64"], ENVIRONMENT=["QUORVANE_RUN_IN_PREFIX=/b/wine/win32"]),
                  listing("own_prefix", ["/t/wine_run.sh", "/b/wine/own/win64", "/b/a.exe"]),
                  listing("own_stop", ["/t/wine_run.sh", "/b/wine/own/win64", "--stop"])]
        self.assertEqual(prefixes_without_their_fixture(listed),
                         ["given_to_a_script: win64", "named_not_required: win64", "own_stop: ends no fixture",
                          "win32/chosen_not_required: win32"],
                         "the tests in a prefix that lack the fixture that stops it were not found")

    def test_every_test_in_a_prefix_requires_its_fixture(self):
        self.assertEqual(prefixes_without_their_fixture(self.listed), [],
                         f"tests of the {GIVEN['PRESET']} build in a prefix that lack the fixture that stops "
                         "its server")

    def test_every_test_has_a_row_or_its_reason(self):
        missing, covered, unused = tests_without_a_row(self.listed, faults.ROWS, faults.WITHOUT_A_ROW,
                                                       GIVEN["PRESET"])
        self.assertEqual(missing, [], f"tests of the {GIVEN['PRESET']} build that no row of "
                         "tests/planted/faults.py names, nor its WITHOUT_A_ROW")
        self.assertEqual(covered, [], "exemptions that rows cover")
        self.assertEqual(unused, [], f"exemptions in WITHOUT_A_ROW that name no test of the {GIVEN['PRESET']} "
                         "build")

    def test_every_googletest_program_has_a_row(self):
        self.assertTrue(any(t.program for t in self.listed), "the build lists no GoogleTest program")
        unnamed = programs_without_a_row(self.listed, faults.ROWS, GIVEN["PRESET"])
        self.assertEqual(unnamed, [], f"GoogleTest programs of the {GIVEN['PRESET']} build that no row "
                         "names a test of")

    def test_the_kit_runs_every_program_of_the_wine_tier(self):
        if GIVEN["KIT_PROGRAMS"] == NO_KIT:
            self.skipTest(f"the {GIVEN['PRESET']} build has no Wine tier")
        self.assertTrue(wine_tier_programs(self.listed), "the build lists no program of the Wine tier")
        missing, unused = programs_outside_the_kit(self.listed, GIVEN["KIT_PROGRAMS"].split(","),
                                                   faults.OUTSIDE_THE_KIT)
        self.assertEqual(missing, [], "programs of the Wine tier that the kit does not run "
                         "(tests/kit/CMakeLists.txt), nor OUTSIDE_THE_KIT names")
        self.assertEqual(unused, [], "exemptions in OUTSIDE_THE_KIT that name no program "
                         "of the Wine tier, or one the kit runs")

    @classmethod
    def setUpClass(cls):
        if GIVEN:
            build = pathlib.Path(GIVEN["BUILD_DIR"])
            cls.listed = ctest_listing.listed(build, build / "tests-listed.json")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["BUILD_DIR", "PRESET", "KIT_PROGRAMS"])
    unittest.main()
