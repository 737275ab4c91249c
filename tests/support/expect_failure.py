#!/usr/bin/env python3
"""Runs a GoogleTest program that must fail, and requires its first failure
message to name what went wrong: the evidence that a check can fail.

  expect_failure.py TEXT... -- COMMAND [ARGUMENTS...]

Passes when COMMAND exits with a code other than 0 and the first failure it
reports holds every TEXT. The program's output is shown either way."""
import re
import subprocess
import sys
import tempfile

LOCATION = re.compile(r"^\S.*:\d+: Failure$")


def first_failure(lines):
    """The first failure's lines, with its trace: up to the next failure or
    the next line GoogleTest prints of its own."""
    for start, line in enumerate(lines):
        if LOCATION.match(line):
            block = [line]
            for following in lines[start + 1:]:
                if following.startswith("[") or LOCATION.match(following):
                    break
                block.append(following)
            return "\n".join(block)
    return None


def main(argv):
    if "--" not in argv or argv.index("--") in (1, len(argv) - 1):
        sys.exit(__doc__)
    split = argv.index("--")
    texts, command = argv[1:split], argv[split + 1:]
    # Through a file, not a pipe: a Wine program may leave a process behind
    # that would hold a pipe open.
    with tempfile.TemporaryFile() as output:
        status = subprocess.call(command, stdout=output, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
        output.seek(0)
        text = output.read().decode("utf-8", "backslashreplace").replace("\r", "")
    print(text)
    if status == 0:
        sys.exit("expected a failure, and the program passed")
    failure = first_failure(text.splitlines())
    if failure is None:
        sys.exit(f"the program exited with {status} and reported no failure")
    missing = [t for t in texts if t not in failure]
    if missing:
        sys.exit("the first failure does not name " + ", ".join(repr(t) for t in missing) +
                 ":\n" + failure)
    print("failed as expected, first with:\n" + failure)


if __name__ == "__main__":
    main(sys.argv)
