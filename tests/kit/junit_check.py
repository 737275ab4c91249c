"""Checks that each file is well-formed XML to a strict parser and valid
against the common JUnit schema (junit-10.xsd beside this script). What
GoogleTest adds of its own is the one difference let through: its extra
attributes (file, line, result, timestamp, type_param, value_param), and
the properties it records inside a test case.

The kit's checks call problems() (kit_checks.py)."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as tree

SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "junit-10.xsd")
GOOGLETEST_ATTRIBUTES = {
    "testsuites": {"timestamp"},
    "testcase": {"file", "line", "result", "timestamp", "type_param", "value_param"},
}


def without_googletests_own(root):
    for element in root.iter():
        for attribute in GOOGLETEST_ATTRIBUTES.get(element.tag, ()):
            element.attrib.pop(attribute, None)
        if element.tag == "testcase":
            for properties in element.findall("properties"):
                element.remove(properties)
    return root


def problems(files):
    """What is wrong with each file, in words; nothing when all are sound."""
    found = []
    with tempfile.TemporaryDirectory() as scratch:
        for path in files:
            try:
                root = tree.parse(path).getroot()
            except tree.ParseError as error:
                found.append(f"{path}: not well-formed: {error}")
                continue
            plain = os.path.join(scratch, os.path.basename(path))
            tree.ElementTree(without_googletests_own(root)).write(plain, encoding="UTF-8",
                                                                 xml_declaration=True)
            checked = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, plain],
                                     capture_output=True, text=True)
            if checked.returncode != 0:
                found.append(f"{path}: not valid JUnit XML:\n{checked.stderr}")
    return found
