#!/usr/bin/env python3
"""The kit's summary over results folders made here, one for each case: what
it counts passed, failed and skipped, and its exit code.

  summary_test.py WINE_RUN PREFIX KIT_EXE OUT_DIR [unittest arguments]"""
import pathlib
import shutil
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import in_wine  # noqa: E402

GIVEN = None


def results_of(*kinds):
    """One program's results as GoogleTest writes them, with the counts on
    the suite: each kind is pass, fail or skip."""
    cases = {
        "pass": '<testcase name="P" status="run" result="completed" time="0"/>\n',
        "fail": '<testcase name="F" status="run" result="completed" time="0">\n'
                '<failure message="skipped nothing" type=""><![CDATA[a skipped step]]></failure>\n'
                '</testcase>\n',
        "skip": '<testcase name="S" status="run" result="skipped" time="0">\n'
                '<skipped message="not here"/>\n</testcase>\n',
    }
    failed, skipped = kinds.count("fail"), kinds.count("skip")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<testsuites tests="{len(kinds)}" failures="{failed}" disabled="0" errors="0" '
            'time="0" name="AllTests">\n'
            f'<testsuite name="S" tests="{len(kinds)}" failures="{failed}" disabled="0" '
            f'skipped="{skipped}" errors="0" time="0">\n'
            + "".join(cases[kind] for kind in kinds) + "</testsuite>\n</testsuites>\n")


# Each case: the programs, what each left (its results, its exit code; None
# for nothing), the summary's last line and its exit code.
CASES = [
    ("one_of_each", {"a": (results_of("pass", "fail", "skip"), 1)},
     "1 passed, 1 failed, 1 skipped", 1),
    ("all_passed", {"a": (results_of("pass", "skip"), 0), "b": (results_of("pass", "pass"), 0)},
     "3 passed, 0 failed, 1 skipped", 0),
    ("no_results", {"a": (results_of("pass"), 0), "b": (None, 3)},
     "1 passed, 1 failed, 0 skipped", 1),
    ("failed_without_a_failure", {"a": (results_of("pass", "pass"), 3)},
     "2 passed, 1 failed, 0 skipped", 1),
    # An access violation, 0xC0000005, as cmd.exe gives its exit code.
    ("crashed_after_its_results", {"a": (results_of("pass", "pass"), -1073741819)},
     "2 passed, 1 failed, 0 skipped", 1),
]


class SummaryTest(unittest.TestCase):
    def test_each_case_is_counted_as_it_should(self):
        out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir(parents=True)
        wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], out)
        for name, programs, last, code in CASES:
            with self.subTest(name):
                folder = out / name
                folder.mkdir()
                for program, (results, exit_code) in programs.items():
                    if results is not None:
                        (folder / f"TEST-{program}.xml").write_text(results)
                    (folder / f"{program}.exit").write_text(f"{exit_code}\n")
                status, output = wine.run(GIVEN["KIT_EXE"], "summary", in_wine.windows_path(folder),
                                          *programs, output=f"{name}.txt")
                lines = output.splitlines()
                said = lines[-1] if lines else ""
                self.assertEqual(said, last,
                                 f'{name}: the summary ends with "{said}", not "{last}"\n{output}')
                self.assertEqual(status, code, f"{name}: exit code {status}, not {code}\n{output}")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["WINE_RUN", "PREFIX", "KIT_EXE", "OUT_DIR"])
    unittest.main()
