"""What the XML of each failure of the planted kit run must hold: the
check's exit code and its output with its markup and control characters
escaped, the DLL's wrong checksum, and a program's output bytes that are no
UTF-8, each one failure in its file."""
import os
import xml.etree.ElementTree as tree


def problems(results):
    """What the failures in RESULTS (the run's results folder) lack, in words."""
    found = []

    def only_failure(name):
        root = tree.parse(os.path.join(results, f"TEST-{name}.xml")).getroot()
        failures = root.findall(".//testcase/failure")
        if root.get("failures") != "1" or len(failures) != 1:
            found.append(f"{name}: testsuites failures={root.get('failures')!r}, "
                         f"{len(failures)} failure elements")
            return None
        return failures[0]

    def expect(held, what, text):
        if not held:
            found.append(f"{what}: {text!r}")

    check = only_failure("reader_test")
    if check is not None:
        expect(check.get("message") == "exit code 7", "the check's message", check.get("message"))
        expect('planted failure: <HKLM> & "quoted", an escape \\x1B and a \\x01'
               in (check.text or ""), "the check's output", check.text)
    dll = only_failure("quorvane_dll")
    if dll is not None:
        expect("the PE checksum is wrong" in (dll.get("message") or ""), "the DLL's failure",
               dll.get("message"))
    program = only_failure("quorvane_wine_concurrency_tests")
    if program is not None:
        text = (program.get("message") or "") + (program.text or "")
        expect("bytes \\xA0\\xFF\\xC3 that are no UTF-8, <markup>" in text, "the program's failure",
               text)
    return found
