#!/usr/bin/env python3
"""Exits 0 where a GoogleTest program's XML report is whole and says it
passed: it parses, names one test or more, and none failed; 1 where not.

  results_passed.py REPORT"""
import sys
import xml.etree.ElementTree as tree

if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    # A missing report, or one cut short, raises here: not passed.
    report = tree.parse(sys.argv[1]).getroot()
    sys.exit(0 if report.findall("testsuite/testcase") and report.get("failures") == "0" else 1)
