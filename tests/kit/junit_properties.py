#!/usr/bin/env python3
"""Checks the properties of a JUnit XML file: each NAME must be there, and
each NAME=VALUE must be there with that value. Names hold no '='.

  junit_properties.py FILE NAME[=VALUE]..."""
import sys
import xml.etree.ElementTree as tree


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    path, wanted = argv[1], argv[2:]
    properties = {p.get("name"): p.get("value") for p in tree.parse(path).getroot().iter("property")}
    wrong = []
    for item in wanted:
        name, has_value, value = item.partition("=")
        if name not in properties:
            wrong.append(f"no property {name!r}")
        elif has_value and properties[name] != value:
            wrong.append(f"the property {name!r} is {properties[name]!r}, not {value!r}")
    if wrong:
        sys.exit(f"{path}: " + "; ".join(wrong))


main(sys.argv)
