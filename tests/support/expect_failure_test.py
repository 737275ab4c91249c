#!/usr/bin/env python3
"""expect_failure.py holds a program to its first failure: what a later
failure names does not count. Run over a stand-in program that prints two
failures as GoogleTest does, the first naming one thing, the second
another.

  expect_failure_test.py"""
import pathlib
import subprocess
import sys
import unittest

EXPECT_FAILURE = pathlib.Path(__file__).resolve().parent / "expect_failure.py"
OUTPUT = """[ RUN      ] Suite.Case
./tests/a.cpp:10: Failure
Expected equality of these values:
  the first thing
./tests/a.cpp:20: Failure
Expected equality of these values:
  the second thing
[  FAILED  ] Suite.Case (0 ms)
"""
PROGRAM = [sys.executable, "-c", f"import sys; sys.stdout.write({OUTPUT!r}); sys.exit(1)"]


def expect(*words):
    return subprocess.run([sys.executable, str(EXPECT_FAILURE), *words, "--"] + PROGRAM,
                          capture_output=True, text=True).returncode


class FirstFailureOnly(unittest.TestCase):
    def test_words_of_the_first_failure_are_found(self):
        self.assertEqual(expect("the first thing"), 0)

    def test_words_of_a_later_failure_are_not(self):
        self.assertNotEqual(expect("the second thing"), 0,
                            "a later failure's words were taken for the first's")


if __name__ == "__main__":
    unittest.main()
