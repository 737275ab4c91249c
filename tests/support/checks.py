"""What every check written in Python shares: its arguments, and running a
program with its output in a file, as Wine's must be read (a wine server
outlives its program and would hold a pipe open). What some of them share
is in in_wine.py (programs in a prefix), source_copies.py (copies of the
sources and their builds) and archives.py (zips and their sums)."""
import difflib
import os
import pathlib
import signal
import subprocess
import sys
import time


def arguments(doc, names):
    """The command line's arguments by NAMES, or the usage from DOC and exit
    code 2; the rest of sys.argv is left for unittest."""
    if len(sys.argv) < 1 + len(names):
        print(doc)
        sys.exit(2)
    given = dict(zip(names, sys.argv[1:1 + len(names)]))
    del sys.argv[1:1 + len(names)]
    # A row of the table of planted faults may run only the cases that see
    # its fault: their unittest -k patterns, which no check it starts gets.
    narrowed = os.environ.pop("QUORVANE_TEST_CASES", "").split()
    sys.argv[1:1] = [word for pattern in narrowed for word in ("-k", pattern)]
    # What a check prints comes before the failure unittest writes to stderr,
    # so that a failure ends the output, however CTest captures it.
    sys.stdout.reconfigure(line_buffering=True)
    return given


def mode_arguments(doc, modes):
    """For a check run in one of several modes: MODES maps each mode to its
    argument names and its test case. The arguments of the mode sys.argv[1]
    names, by name, and its test case; or the usage from DOC and exit code 2."""
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode not in modes:
        print(doc)
        sys.exit(2)
    del sys.argv[1]
    names, test_case = modes[mode]
    return arguments(doc, names), test_case


def differences(expected, found):
    """The lines that differ, as diff shows them: < expected, > found."""
    marks = {"- ": "< ", "+ ": "> "}
    return "\n".join(marks[line[:2]] + line[2:] for line in difflib.ndiff(expected, found)
                     if line[:2] in marks)


class Hung(Exception):
    """A program that did not end within its bound: no failure of the test's
    own, and said apart from one."""


def process_status(pid):
    """The fields the system gives of the process PID after its command's
    name: its state, parent, process group, session and the rest; None once
    it is gone."""
    try:
        return (pathlib.Path("/proc") / str(pid) / "stat").read_text().rpartition(")")[2].split()
    except OSError:
        return None


def session_of(leader):
    """The ids of the processes still in the session that LEADER began."""
    ids = []
    for entry in pathlib.Path("/proc").iterdir():
        fields = process_status(entry.name) if entry.name.isdigit() else None
        if fields and len(fields) > 3 and int(fields[3]) == leader and fields[0] != "Z":
            ids.append(int(entry.name))
    return ids


def end_session(leader):
    """Every process of the session that LEADER began, ended by the id of
    its process group, which is LEADER's: asked to end, then made to. Only
    that group is ever sent a signal; a Wine server, which makes a session
    of its own, is stopped through its prefix."""
    for sent in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(leader, sent)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + 5
        while session_of(leader) and time.monotonic() < deadline:
            time.sleep(0.1)


def started_alone(command, **options):
    """COMMAND started in a session of its own, which wait_bounded and
    end_session end whole: the running process."""
    return subprocess.Popen(command, start_new_session=True, **options)


def wait_bounded(process, bound, what):
    """PROCESS's exit code, once it ends within BOUND seconds. Where it does
    not, every process of its session (it was started in one of its own)
    is ended, and Hung says so."""
    try:
        return process.wait(timeout=bound)
    except subprocess.TimeoutExpired:
        end_session(process.pid)
        raise Hung(f"hung: {what} did not end within {bound} s, and was ended ({process.wait()})") from None


def run_to_file(command, output, bound=None, **options):
    """Runs COMMAND with its input from nothing and its output and errors
    into the file OUTPUT; gives the exit code and the output, without the
    carriage returns of Windows programs. With BOUND, a command still on
    after BOUND seconds is ended, with all it started, as Hung."""
    output = pathlib.Path(output)
    with open(output, "wb") as out:
        streams = dict(stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        if bound is None:
            code = subprocess.call(command, **streams, **options)
        else:
            code = wait_bounded(started_alone(command, **streams, **options), bound, " ".join(map(str, command)))
    return code, read_output(output)


def read_output(output):
    """The output in the file OUTPUT, without the carriage returns of
    Windows programs."""
    return output.read_bytes().decode(errors="replace").replace("\r", "")


# The CTest label of the tests that need a mount namespace of their own,
# which a container's seccomp profile refuses.
MOUNTS = "mounts"


def mount_namespace_refused():
    """Why no mount namespace can be made here, or None where one can."""
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                           stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if probe.returncode == 0:
        return None
    return (probe.stderr.strip() or f"unshare --mount exited with {probe.returncode}") + \
        " (a container without CAP_SYS_ADMIN, or one whose seccomp profile refuses namespaces)"


def skip_without_mount_namespace(subject):
    """Exits 77, which CTest reports as skipped, saying why, where no mount
    namespace can be made: SUBJECT is what the test needs one for."""
    refused = mount_namespace_refused()
    if refused is not None:
        print(f"skipped: {subject} needs a mount namespace, and this system gives none: {refused}",
              flush=True)
        sys.exit(77)
