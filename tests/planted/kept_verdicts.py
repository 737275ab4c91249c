"""The table's verdicts kept from its last run in a work folder, for the
next run of the same tree: a row that was as it must be then is not
planted again while nothing it could depend on has changed.

What a verdict could depend on is taken whole, never guessed row by row:
each file of the tree as a copy of it takes them (source_copies.tree_files:
none that git ignores, which is built from the rest), with its mode;
the commits, tags and index that the clones see; the table; the packages
installed on the machine and the tools in the tree's build folder; the
interpreter and the kernel; and what the run may do, its user,
capabilities and system call filter, and its environment. A change to
any of them plants every row again, and a run whose state at its end is
not the one it began with saves nothing. Only rows as they must be are
saved: a row not caught, a control caught or a row not run here is always
run again."""
import hashlib
import json
import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import source_copies  # noqa: E402

FILE = "kept-verdicts.json"
TOOLS = pathlib.Path("build") / "tools"
# What the process may do: the fields of its status that say so.
PROCESS_STATUS = "/proc/self/status"
PROCESS = ("Uid", "Gid", "CapEff", "CapBnd", "NoNewPrivs", "Seccomp")


def run_state(source, table):
    """One digest of all a verdict of TABLE (a file) over the tree at
    SOURCE could depend on: the tree, the machine, and what this process
    is and may do."""
    digest = hashlib.sha256()

    def note(*parts):
        for part in parts:
            data = part if isinstance(part, bytes) else str(part).encode()
            digest.update(len(data).to_bytes(8, "little") + data)

    def note_file(top, path):
        if not (path.is_symlink() or path.is_file()):
            note(path.relative_to(top).as_posix(), "missing")
            return
        note(path.relative_to(top).as_posix(), path.lstat().st_mode)
        note(os.readlink(path) if path.is_symlink() else path.read_bytes())

    def note_output(*command):
        ran = subprocess.run(command, capture_output=True)
        note(*command, ran.returncode, ran.stdout, ran.stderr)
        return ran

    source = pathlib.Path(source)
    files = source_copies.tree_files(source)
    if files is None:
        # Outside a git work tree no state is ever the same again.
        return os.urandom(32).hex()
    for name in files:
        note_file(source, source / name)
    for folder, _, files in sorted(os.walk(source / TOOLS)):
        for name in sorted(files):
            note_file(source, pathlib.Path(folder, name))
    for git in (["rev-parse", "HEAD"], ["for-each-ref", "--format=%(refname) %(objectname)"],
                ["ls-files", "--stage"]):
        note_output("git", "-C", str(source), *git)
    note(pathlib.Path(table).resolve(), pathlib.Path(table).read_bytes())
    note_output("dpkg-query", "--show", "--showformat=${Package} ${Architecture} ${Version}\\n")
    note(sys.executable, sys.version, *os.uname())
    status = pathlib.Path(PROCESS_STATUS).read_text().splitlines()
    note(*(line for line in status if line.split(":")[0] in PROCESS))
    note(*sorted(f"{name}={value}" for name, value in os.environ.items()))
    return digest.hexdigest()


def saved(work, state):
    """The rows saved in WORK for STATE, by the names they are reported by,
    each as [the row as it was judged, its line]: none when the state
    differs."""
    try:
        saved = json.loads((pathlib.Path(work) / FILE).read_text())
    except (OSError, ValueError):
        return {}
    return saved["rows"] if saved.get("state") == state else {}


def line_of(rows, name, row):
    """The line kept among ROWS for ROW, reported as NAME, if the row is the
    same as when it was judged."""
    saved = rows.get(name)
    return saved[1] if saved and saved[0] == repr(row) else None


def save(work, state, state_at_the_end, judged):
    """WORK's saved rows for STATE, with those of JUDGED (name: (as it must
    be, the row's repr, its line)) that were as they must be, and without
    those that were not; what was saved for another state is dropped. A run
    whose STATE_AT_THE_END is another was judged in part on other files:
    nothing of it is saved, and nothing before it kept. Gives whether it
    saved."""
    path = pathlib.Path(work) / FILE
    if state_at_the_end != state:
        path.unlink(missing_ok=True)
        return False
    rows = saved(work, state)
    for name, (held, row, line) in judged.items():
        if held:
            rows[name] = [row, line]
        else:
            rows.pop(name, None)
    written = path.with_suffix(".new")
    written.write_text(json.dumps({"state": state, "rows": rows}, indent=1, sort_keys=True))
    written.replace(path)
    return True
