#!/usr/bin/env python3
"""Stands in for a tool of a watched package.sh run: a link to this file,
named for the tool, in WATCH/bin at the head of the PATH. It notes in
WATCH what that tool was handed, then runs the tool itself:
  secret-modes      the mode of each file given with a secret in it
                    (-readpass FILE, -passin file:FILE)
  environments      each run's tool and the signing secrets its
                    environment holds
  on-command-lines  each tool given the secret (WATCH/secret) among its
                    arguments"""
import os
import shutil
import sys


def note(watch, name, line):
    with open(os.path.join(watch, name), "a") as notes:
        notes.write(line + "\n")


def secret_file(previous, argument):
    """The file with a secret that ARGUMENT names after PREVIOUS, or None."""
    if previous == "-readpass":
        return argument
    if previous == "-passin" and argument.startswith("file:"):
        return argument[len("file:"):]
    return None


def main():
    link = os.path.abspath(sys.argv[0])
    tool, bin_dir = os.path.basename(link), os.path.dirname(link)
    watch = os.path.dirname(bin_dir)
    with open(os.path.join(watch, "secret")) as file:
        secret = file.read()
    held = [name for name in sorted(os.environ) if name.startswith("QUORVANE_SIGN_")]
    note(watch, "environments", " ".join([f"{tool}:", *held]))
    arguments = sys.argv[1:]
    for previous, argument in zip([""] + arguments, arguments):
        if secret in argument:
            note(watch, "on-command-lines", tool)
        handed = secret_file(previous, argument)
        if handed:
            note(watch, "secret-modes", f"{os.stat(handed).st_mode & 0o777:o} {handed}")
    others = [p for p in os.environ["PATH"].split(os.pathsep) if os.path.abspath(p) != bin_dir]
    real = shutil.which(tool, path=os.pathsep.join(others))
    if real is None:
        sys.exit(f"watched_tool.py: no {tool} on the PATH")
    os.execv(real, [real, *arguments])


if __name__ == "__main__":
    main()
