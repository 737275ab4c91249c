#!/usr/bin/env python3
"""What wine_run.sh does with what Wine does, played by stand-ins for wine,
wineserver and wineboot, so no Wine runs here:
- it runs a program again only where Wine itself died as the program ended
  (wine_run.sh's opening comment says when), and any other end is the
  verdict as it came;
- it stops a server that a first kill left on, and waits for it to end
  (ProgramRuns);
- a template is cut and copied only once its server has ended; and a
  template and its copies made otherwise (by another making in
  wine_run.sh, other settings of Wine's, another placeholders.py or Wine)
  are made again, and one made as now is taken as it is, as is one made by
  a wine_run.sh that differs only in how it runs programs (Templates).

  stand_ins_test.py WINE_RUN OUT_DIR [ProgramRuns | Templates]"""
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import placeholders  # noqa: E402

GIVEN = None

PASSED = ('<testsuites tests="1" failures="0" errors="0"><testsuite tests="1">'
          '<testcase name="Case" status="run" result="completed"/></testsuite></testsuites>')
REPORTS = {
    "passed": PASSED,
    "failed": '<testsuites tests="1" failures="1" errors="0"><testsuite tests="1">'
              '<testcase name="Case" status="run"><failure message="no"/></testcase></testsuite></testsuites>',
    "cut short": PASSED[:70],
    "no test": '<testsuites tests="0" failures="0" errors="0"></testsuites>',
}

# Each run the stand-in plays, in turn: its exit status, the report it
# writes where GTEST_OUTPUT says (none: no report), and its stderr.
FAKE_WINE = r"""#!/bin/sh
if [ "$1" = --version ]; then cat "$(dirname "$0")/version"; exit 0; fi
[ "$1" = cmd ] && exit 0
[ "$1" = reg ] && echo reg >>"$PLAN/calls" && exit 0
n=$(($(cat "$PLAN/count") + 1))
echo "$n" >"$PLAN/count"
printf '%s\n' "$GTEST_OUTPUT" >>"$PLAN/seen"
echo "run $n says this"
[ -f "$PLAN/err.$n" ] && cat "$PLAN/err.$n" >&2
if [ -f "$PLAN/report.$n" ]; then
  report=$(printf '%s' "${GTEST_OUTPUT#xml:Z:}" | tr '\\' /)
  cp "$PLAN/report.$n" "$report"
fi
exit "$(cat "$PLAN/status.$n")"
"""

# A server that runs already, so that wine_run.sh starts none, and that
# ends at the kill PLAN/kills_to_end says, not before: a wait for it before
# then ends as one cut short by timeout does.
FAKE_WINESERVER = r"""#!/bin/sh
case "$1" in
  -k) echo kill >>"$PLAN/calls" ;;
  -w) echo wait >>"$PLAN/calls"
      [ "$(grep -c kill "$PLAN/calls")" -ge "$(cat "$PLAN/kills_to_end")" ] || exit 124 ;;
  *) exit 1 ;;
esac
"""

# A fresh prefix with one file of Wine's own in its system folder
# (PLAN/kernel32.dll, from wine_image).
FAKE_WINEBOOT = r"""#!/bin/sh
echo boot >>"$PLAN/calls"
mkdir -p "$WINEPREFIX/drive_c/windows/system32"
cp "$PLAN/kernel32.dll" "$WINEPREFIX/drive_c/windows/system32/"
"""


def wine_image():
    """An image placeholders.py takes for Wine's own: its mark in the DOS
    stub, and its headers, a part of the file, sized."""
    image = bytearray(0x200)
    new_header = 0x80
    image[:2] = b"MZ"
    image[placeholders.MARK_OFFSET:placeholders.MARK_OFFSET + len(placeholders.MARK)] = placeholders.MARK
    struct.pack_into("<I", image, placeholders.NEW_HEADER_OFFSET, new_header)
    image[new_header:new_header + 4] = b"PE\0\0"
    struct.pack_into("<I", image, new_header + placeholders.SIZE_OF_HEADERS_OFFSET, 0x100)
    return bytes(image)

# name: (the runs: status, report, stderr), the status wine_run.sh gives,
# the runs it makes
CASES = {
    "a crash of Wine's after a whole passing report, then a clean run": (
        [(139, "passed", ""), (0, "passed", "")], 0, 2),
    "a crash of Wine's twice over": ([(139, "passed", ""), (139, "passed", "")], 139, 2),
    "a crash after a failed test": ([(139, "failed", "")], 139, 1),
    "a crash before any report": ([(139, None, "")], 139, 1),
    "a crash while the report was written": ([(139, "cut short", "")], 139, 1),
    "a crash after a report of no test": ([(139, "no test", "")], 139, 1),
    "a crash after words on stderr": ([(139, "passed", "wine: Unhandled page fault\n")], 139, 1),
    "a Windows exception after a whole passing report": ([(5, "passed", "")], 5, 1),
    "a clean failing run": ([(1, "failed", "")], 1, 1),
}


class StandIns(unittest.TestCase):
    """Wine's tools played by stand-ins, in a folder of their own."""

    def setUp(self):
        self.out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(self.out, ignore_errors=True)
        tools = self.tools = self.out / "tools"
        tools.mkdir(parents=True)
        (tools / "wine").write_text(FAKE_WINE)
        (tools / "wineserver").write_text(FAKE_WINESERVER)
        (tools / "wineboot").write_text(FAKE_WINEBOOT)
        for tool in ("wine", "wineserver", "wineboot"):
            (tools / tool).chmod(0o755)
        self.plan = self.out / "plan"
        self.plan.mkdir()
        self.environment = {k: v for k, v in os.environ.items() if k != "GTEST_OUTPUT"}
        self.environment.update(PATH=f"{tools}:{os.environ['PATH']}", PLAN=str(self.plan))

    def make(self, wine_run, prefix, templates, version="wine-8.0"):
        """PREFIX made by WINE_RUN with stand-ins, from a template in
        TEMPLATES, under Wine VERSION: the calls it made of Wine."""
        (self.plan / "calls").write_text("")
        (self.plan / "kills_to_end").write_text("1\n")
        (self.plan / "kernel32.dll").write_bytes(wine_image())
        (self.tools / "version").write_text(version + "\n")
        code, output = checks.run_to_file([str(wine_run), str(prefix), "--make"], self.out / "make.txt",
                                          env=dict(self.environment, QUORVANE_WINE_TEMPLATES=str(templates)))
        self.assertEqual(code, 0, f"{prefix} was not made: {output}")
        return (self.plan / "calls").read_text().split()


class ProgramRuns(StandIns):
    """Programs run, and a server stopped, in a prefix made beforehand."""

    def setUp(self):
        super().setUp()
        self.prefix = self.out / "wine" / "win64"
        self.make(GIVEN["WINE_RUN"], self.prefix, self.out / "templates of the prefix")
        for made in self.plan.iterdir():
            made.unlink()

    def run_plan(self, runs, environment=None):
        (self.plan / "count").write_text("0\n")
        (self.plan / "seen").write_text("")
        for n, (status, report, err) in enumerate(runs, 1):
            (self.plan / f"status.{n}").write_text(f"{status}\n")
            if report:
                (self.plan / f"report.{n}").write_text(REPORTS[report])
            if err:
                (self.plan / f"err.{n}").write_text(err)
        done = subprocess.run([GIVEN["WINE_RUN"], str(self.prefix), "program.exe"], capture_output=True,
                              text=True, stdin=subprocess.DEVNULL, env=environment or self.environment)
        return done, int((self.plan / "count").read_text())

    def test_only_wines_own_crash_after_a_passing_report_is_run_again(self):
        for name, (runs, status, made) in CASES.items():
            with self.subTest(name):
                for leftover in self.plan.iterdir():
                    leftover.unlink()
                done, count = self.run_plan(runs)
                said = f"stdout:\n{done.stdout}\nstderr:\n{done.stderr}"
                self.assertEqual((done.returncode, count), (status, made),
                                 f"{name}: wine_run.sh gave {done.returncode} after {count} runs, "
                                 f"not {status} after {made}\n{said}")
                if made == 2:
                    self.assertIn("Wine died by a segmentation fault after the program ended", done.stderr)
                    self.assertEqual(done.stdout, "run 2 says this\n",
                                     f"{name}: not the second run's output\n{said}")

    def test_a_server_left_on_by_a_kill_is_killed_again_and_waited_for(self):
        for kills_to_end in (1, 2):
            with self.subTest(kills_to_end=kills_to_end):
                (self.plan / "calls").write_text("")
                (self.plan / "kills_to_end").write_text(f"{kills_to_end}\n")
                code, output = checks.run_to_file([GIVEN["WINE_RUN"], str(self.prefix), "--stop"],
                                                  self.out / "stop.txt", env=self.environment)
                kills = (self.plan / "calls").read_text().split().count("kill")
                self.assertEqual((code, kills), (0, kills_to_end),
                                 f"a server that ends at kill {kills_to_end} was stopped with exit code {code} "
                                 f"after {kills} kills: {output}")

    def test_a_callers_own_report_is_left_where_it_asked(self):
        asked = "xml:Z:\\elsewhere\\report.xml"
        done, count = self.run_plan([(139, None, "")], dict(self.environment, GTEST_OUTPUT=asked))
        self.assertEqual((self.plan / "seen").read_text(), asked + "\n",
                         "the program was not given its caller's GTEST_OUTPUT")
        self.assertEqual((done.returncode, count), (139, 1))


class Templates(StandIns):
    """Templates and the prefixes copied from them."""

    def test_a_template_is_cut_and_copied_only_once_its_server_has_ended(self):
        (self.plan / "calls").write_text("")
        (self.plan / "kills_to_end").write_text("1\n")
        (self.plan / "kernel32.dll").write_bytes(wine_image())
        made = self.out / "made" / "win64"
        code, output = checks.run_to_file(
            [GIVEN["WINE_RUN"], str(made), "--make"], self.out / "make.txt",
            env=dict(self.environment, QUORVANE_WINE_TEMPLATES=str(self.out / "templates")))
        calls = (self.plan / "calls").read_text().split()
        self.assertEqual((code, calls), (0, ["boot", "reg", "reg", "kill", "wait"]),
                         f"a template was made with exit code {code} by {calls}, not stopped and waited for "
                         f"after Wine's last program in it: {output}")
        copied = made / "drive_c/windows/system32/kernel32.dll"
        self.assertTrue(copied.is_file(), "the copy was not made")
        self.assertEqual(copied.stat().st_size, 0x100, "the template's image of Wine's own was not cut to its headers")

    def test_a_template_made_otherwise_is_made_again(self):
        here = pathlib.Path(GIVEN["WINE_RUN"]).parent
        # what differed when the template was made, in the copy of the
        # scripts that made it: (the file, its text, the text it had then),
        # or Wine's version
        changes = {
            "nothing": (None, False),
            "how programs are run": (("wine_run.sh", 'cat "$output/out"\n', 'cat "$output/out"\n:\n'), False),
            "placeholders.py": (("placeholders.py", 'MARK = b"Wine builtin DLL"\n',
                                 'MARK = b"Wine builtin DLL"  # as it was\n'), True),
            "its making": (("wine_run.sh", '  discard_half_made "$1"\n  WINEPREFIX',
                            '  discard_half_made "$1"\n  : as it was\n  WINEPREFIX'), True),
            "Wine's settings": (("wine_run.sh", 'WINEDLLOVERRIDES="mscoree=;mshtml="',
                                 'WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="'), True),
            "Wine": ("Wine", True),
        }
        for change, (then, remade) in changes.items():
            with self.subTest(change=change):
                older, templates = self.out / "older", self.out / "older templates"
                for folder in (older, templates):
                    shutil.rmtree(folder, ignore_errors=True)
                older.mkdir()
                for script in ("wine_run.sh", "placeholders.py", "results_passed.py"):
                    shutil.copy2(here / script, older / script)
                if isinstance(then, tuple):
                    script, now, before = then
                    text = (older / script).read_text()
                    self.assertEqual(text.count(now), 1, f"{script} no longer holds {now!r}")
                    (older / script).write_text(text.replace(now, before))
                prefix = self.out / "older prefixes" / "win64"
                shutil.rmtree(prefix.parent, ignore_errors=True)
                self.make(older / "wine_run.sh", prefix, templates,
                          "wine-7.0" if then == "Wine" else "wine-8.0")
                calls = self.make(GIVEN["WINE_RUN"], prefix, templates)
                self.assertEqual("boot" in calls, remade,
                                 f"a template made with {change} changed was made again: {calls}"
                                 if not remade else
                                 f"a template made with another {change} was taken as it was: {calls}")
                marks = {(folder / ".quorvane-ready").read_text() for folder in (prefix, templates / "win64")}
                self.assertEqual(len(marks), 1, f"the prefix and its template are marked apart: {marks}")
                if remade:
                    self.assertNotIn("boot", self.make(GIVEN["WINE_RUN"], prefix, templates),
                                     "a template made again as now was made once more")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["WINE_RUN", "OUT_DIR"])
    unittest.main()
