#!/usr/bin/env python3
"""Stands in for a tool of a watched package.sh run: a link to this file,
named for the tool, in WATCH/bin at the head of the PATH. It notes in
WATCH what that tool was handed, then runs the tool itself:
  secret-modes      the mode of each file with the secret (WATCH/secret) in
                    it that an argument names, whatever the option: the
                    whole argument, or what follows its last = or :
  environments      each run's tool and the names in its environment that
                    are signing settings or hold the secret
  on-command-lines  each tool given the secret among its arguments"""
import os
import shutil
import sys

# A file this large holds no password or PIN; the tools' own inputs are read
# no further than this.
LARGEST_SECRET_FILE = 4096


def note(watch, name, line):
    with open(os.path.join(watch, name), "a") as notes:
        notes.write(line + "\n")


def named_files(argument):
    """The files ARGUMENT may name: itself, or what follows its last = or
    its last :, as in --password-file=FILE or file:FILE."""
    names = {argument}
    for separator in "=:":
        if separator in argument:
            names.add(argument.rsplit(separator, 1)[1])
    return sorted(name for name in names if name and os.path.isfile(name))


def holds(path, secret):
    if os.path.getsize(path) > LARGEST_SECRET_FILE:
        return False
    with open(path, "rb") as file:
        return secret.encode() in file.read()


def main():
    link = os.path.abspath(sys.argv[0])
    tool, bin_dir = os.path.basename(link), os.path.dirname(link)
    watch = os.path.dirname(bin_dir)
    with open(os.path.join(watch, "secret")) as file:
        secret = file.read()
    held = [name for name, value in sorted(os.environ.items())
            if name.startswith("QUORVANE_SIGN_") or secret in value]
    note(watch, "environments", " ".join([f"{tool}:", *held]))
    arguments = sys.argv[1:]
    for argument in arguments:
        if secret in argument:
            note(watch, "on-command-lines", tool)
        for handed in named_files(argument):
            if holds(handed, secret):
                note(watch, "secret-modes", f"{os.stat(handed).st_mode & 0o777:o} {handed}")
    others = [p for p in os.environ["PATH"].split(os.pathsep) if os.path.abspath(p) != bin_dir]
    real = shutil.which(tool, path=os.pathsep.join(others))
    if real is None:
        sys.exit(f"watched_tool.py: no {tool} on the PATH")
    os.execv(real, [real, *arguments])


if __name__ == "__main__":
    main()
