#!/usr/bin/env python3
"""The kit's benchmark within the limit QUORVANE_KIT_BENCH_SECONDS sets: a
quicker run than its usual 8 seconds, stopped by that limit before its
rounds run out; a value that is no number of seconds it takes stops it,
saying so, before it measures.

  kit_seconds_test.py WINE_RUN PREFIX BENCH_EXE OUT_DIR"""
import os
import pathlib
import shutil
import sys
import unittest
import xml.etree.ElementTree as tree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "support"))
import checks  # noqa: E402
import in_wine  # noqa: E402

GIVEN = None
ASKED = 0.2
# Well below the usual limit, and well above the one asked: a round is some
# tens of calls, milliseconds each on a slow machine.
BOUND = 4
# The kit's rounds at most, which a fast machine runs within the usual limit:
# one stopped by the limit asked runs fewer.
ROUNDS = 1000


class KitSecondsTest(unittest.TestCase):
    def run_bench(self, seconds):
        out = pathlib.Path(GIVEN["OUT_DIR"]) / seconds
        shutil.rmtree(out, ignore_errors=True)
        results = out / "results"
        results.mkdir(parents=True)
        wine = in_wine.Wine(GIVEN["WINE_RUN"], GIVEN["PREFIX"], out,
                           dict(os.environ, QUORVANE_KIT_BENCH_SECONDS=seconds))
        code, output = wine.run(GIVEN["BENCH_EXE"], "--kit", in_wine.windows_path(results))
        print(output)
        return code, output, results / "TEST-benchmark.xml"

    def test_a_shorter_limit_stops_it_sooner(self):
        code, _, xml = self.run_bench(str(ASKED))
        self.assertEqual(code, 0, "the benchmark failed")
        suite = tree.parse(xml).getroot().find("testsuite")
        took = float(suite.get("time"))
        self.assertLess(took, BOUND, f"the benchmark took {took} s, asked for {ASKED} s")
        figures = {p.get("name"): p.get("value") for p in suite.iter("property")}
        rounds = int(figures.get("rounds", "0"))
        self.assertGreater(rounds, 0, "the benchmark measured no round")
        self.assertLess(rounds, ROUNDS,
                        f"the benchmark ran all its {ROUNDS} rounds, asked for {ASKED} s")

    def test_a_value_that_is_no_limit_it_takes_stops_it(self):
        for seconds in ["9", "0", "two", "1s"]:
            with self.subTest(seconds=seconds):
                code, output, xml = self.run_bench(seconds)
                self.assertEqual(code, 2, f'QUORVANE_KIT_BENCH_SECONDS="{seconds}" gave {code}')
                self.assertIn(f'QUORVANE_KIT_BENCH_SECONDS is "{seconds}", not a number of seconds',
                              output, "the benchmark did not say why it stopped")
                self.assertFalse(xml.exists(), "the benchmark measured with a limit it refused")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["WINE_RUN", "PREFIX", "BENCH_EXE", "OUT_DIR"])
    unittest.main()
