#!/usr/bin/env python3
"""Checks that the XML of each failure the planted kit run makes holds what
failed: the check's exit code and its output with its markup and control
characters escaped, the DLL's wrong checksum, and a program's output bytes
that are no UTF-8, each one failure in its file.

  failures_kept.py RESULTS_DIR"""
import os
import sys
import xml.etree.ElementTree as tree


def only_failure(results, name):
    root = tree.parse(os.path.join(results, f"TEST-{name}.xml")).getroot()
    failures = root.findall(".//testcase/failure")
    if root.get("failures") != "1" or len(failures) != 1:
        sys.exit(f"{name}: testsuites failures={root.get('failures')!r}, "
                 f"{len(failures)} failure elements")
    return failures[0]


def expect(held, what, text):
    if not held:
        sys.exit(f"{what}: {text!r}")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    results = argv[1]
    check = only_failure(results, "reader_test")
    expect(check.get("message") == "exit code 7", "the check's message", check.get("message"))
    expect('planted failure: <HKLM> & "quoted", an escape \\x1B and a \\x01' in (check.text or ""),
           "the check's output", check.text)
    dll = only_failure(results, "quorvane_dll")
    expect("the PE checksum is wrong" in (dll.get("message") or ""), "the DLL's failure",
           dll.get("message"))
    program = only_failure(results, "quorvane_wine_concurrency_tests")
    text = (program.get("message") or "") + (program.text or "")
    expect("bytes \\xA0\\xFF\\xC3 that are no UTF-8, <markup>" in text, "the program's failure", text)


if __name__ == "__main__":
    main(sys.argv)
