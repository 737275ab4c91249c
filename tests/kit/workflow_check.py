#!/usr/bin/env python3
"""The hosted workflow runs the kit on windows-11-arm only for a public
repository: that runner exists for no other, and a private repository's
job would wait for it forever. The Windows job's list of runners is
worked out as GitHub would, for a private and for a public repository.
And the kit is run in the folder that its zip's own folder is moved to
once unpacked.

  workflow_check.py WORKFLOW"""
import json
import re
import sys

ARM = "windows-11-arm"


def runners(expression, private):
    """The list an expression of the form fromJSON(COND && 'A' || 'B')
    gives, with COND github.event.repository.private."""
    python = (expression.replace("github.event.repository.private", str(private))
              .replace("&&", " and ").replace("||", " or ").replace("fromJSON", "json.loads"))
    return eval(python, {"json": json, "__builtins__": {}})


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    text = open(argv[1]).read()
    found = re.search(r"^\s*os:\s*(.*)$", text, re.MULTILINE)
    if not found:
        sys.exit("no list of runners (os:) in " + argv[1])
    value = found.group(1).strip()
    expression = re.fullmatch(r"\$\{\{(.*)\}\}", value)
    if not expression:
        sys.exit(f"the runners are a fixed list, {value}: {ARM} would be asked of a private repository too")
    for private, wanted in ((True, False), (False, True)):
        listed = runners(expression.group(1), private)
        if (ARM in listed) != wanted:
            sys.exit(f"for a {'private' if private else 'public'} repository the runners are {listed}")
        if not {"windows-2022", "windows-2025"} <= set(listed):
            sys.exit(f"the x64 runners are missing from {listed}")
    expanded = re.search(r"Expand-Archive -Path \$kit\.FullName -DestinationPath '([^']+)'", text)
    moved = re.search(r"Move-Item -Path \(Join-Path '([^']+)' \$kit\.BaseName\) -Destination '([^']+)'", text)
    ran = re.search(r'call "([^"]+)\\run-tests\.cmd"', text)
    if not (expanded and moved and ran) or (moved.group(1), moved.group(2)) != (expanded.group(1), ran.group(1)):
        sys.exit("the kit is not run in the folder its zip's own folder is moved to once unpacked")


main(sys.argv)
