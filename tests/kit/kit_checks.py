"""What the checks of the kit's runs share: the kit unzipped as a user
unzips it, run-tests.cmd run by Windows' own cmd from a prompt, and what
its report, its results and the registry show afterwards."""
import hashlib
import os
import pathlib
import re
import shutil
import sys
import xml.etree.ElementTree as tree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import archives  # noqa: E402
import in_wine  # noqa: E402
import junit_check  # noqa: E402

# The roots, and the keys below them, where the kit's tests write.
KIT_ROOTS = ("HKEY_LOCAL_MACHINE\\Software", "HKEY_CURRENT_USER\\Software", "HKEY_LOCAL_MACHINE",
             "HKEY_CLASSES_ROOT", "HKEY_USERS", "HKEY_CURRENT_CONFIG")
# The value that marks a key as one the kit made (tests/kit/kit_keys.cpp).
MARK = "QuorvaneTestKit"
# Keys of a user's own whose names the kit's checks have used, and one
# below the tests' own key: a run leaves each as it found it.
USERS_KEYS = ("HKEY_LOCAL_MACHINE\\Software\\Quorvane Sample",
              "HKEY_LOCAL_MACHINE\\Software\\QuorvaneReaderTest",
              "HKEY_CURRENT_USER\\Software\\QuorvaneTests\\Mine")
CLOSING_COUNT = re.compile(r"^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$", re.MULTILINE)


class KitRun:
    """The kit unzipped into OUT/a folder with spaces, in a Wine prefix."""

    def __init__(self, wine_run, prefix, kit_zip, out):
        self.out = pathlib.Path(out)
        # QUORVANE_KIT_GTEST_FILTER, when set, is the GTEST_FILTER of the
        # kit's programs alone, which narrows what they run.
        narrowed = os.environ.get("QUORVANE_KIT_GTEST_FILTER")
        self.wine = in_wine.Wine(wine_run, prefix, self.out,
                                dict(os.environ, GTEST_FILTER=narrowed) if narrowed else None)
        shutil.rmtree(self.out, ignore_errors=True)
        self.kit = archives.unzip(kit_zip, self.out / "a folder with spaces")
        self.output = ""

    def run(self, prompt):
        """run-tests.cmd from the prompt PROMPT (quorvane_elevated or
        quorvane_limited), as a user runs it; its output is shown, and kept.
        Gives its exit code."""
        code, self.output = self.wine.run(*self.run_tests(prompt))
        # Flushed now, so that a failure, which unittest writes to stderr,
        # comes after the run it is about.
        print(self.output, flush=True)
        return code

    def run_tests(self, prompt):
        """The command that runs run-tests.cmd from the prompt PROMPT."""
        return prompt, "cmd", "/c", in_wine.windows_path(self.kit / "run-tests.cmd")

    def quorvane_keys(self):
        """Every key whose name holds "quorvane" directly below each root the
        kit's tests write to, in both views, with all below it: its lines as
        reg.exe shows them, each with its view."""
        found = []
        for (root, view), listed in self.reg_queries([(root, view) for root in KIT_ROOTS
                                                      for view in ("64", "32")]).items():
            found += [(line, view) for line in listed if "quorvane" in line.lower()
                      and line.startswith("HKEY_") and line.count("\\") == root.count("\\") + 1]
        return [f"{line} (/reg:{view})" for (key, view), listed in self.reg_queries(found, "/s").items()
                for line in listed]

    def unmarked_keys(self):
        """What quorvane_keys gives, without every key that carries the
        kit's mark and all below it: the registry as a run of the kit must
        leave it, whatever an earlier run cut short left."""
        blocks = []  # each key's path, its view and its lines
        for line in self.quorvane_keys():
            if not line.startswith(" "):
                path, view = line.rsplit(" (", 1)
                blocks.append((path + "\\", view, []))
            blocks[-1][2].append(line)
        marked = [(path, view) for path, view, lines in blocks
                  if any(line.startswith(f"    {MARK} ") for line in lines)]
        return [line for path, view, lines in blocks
                if not any(path.startswith(top) and view == top_view for top, top_view in marked)
                for line in lines]

    def reg_queries(self, keys, *options):
        """reg query of each KEY, VIEW of KEYS, with OPTIONS: the lines each
        shows, without blank ones, by KEY, VIEW."""
        shown = self.cmd_script([f'C:\\windows\\system32\\reg.exe query "{key}" {" ".join(options)} '
                                 f"/reg:{view}" for key, view in keys])
        return {key: [line for line in lines if line.strip()] for key, lines in zip(keys, shown)}

    def cmd_script(self, commands):
        """COMMANDS, one after the other, in one run of cmd: the lines each
        showed."""
        script = self.out / "commands.cmd"
        script.write_text("@echo off\r\n" + "".join(f"echo ==={index}\r\n{command}\r\n"
                                                     for index, command in enumerate(commands)))
        _, output = self.wine.run("cmd", "/c", in_wine.windows_path(script), output="commands.txt")
        shown = [[] for _ in commands]
        current = None
        for line in output.splitlines():
            if line.startswith("===") and line[3:].isdigit():
                current = shown[int(line[3:])]
            elif current is not None:
                current.append(line.rstrip())
        return shown

    def add_users_keys(self):
        """A key of a user's own, with a value, at each name the kit's
        checks have used or use, in both views."""
        self.cmd_script([f'C:\\windows\\system32\\reg.exe add "{key}" /v UserSetting /d mine /f /reg:{view}'
                         for key in USERS_KEYS for view in ("64", "32")])

    def interrupt(self, prompt):
        """run-tests.cmd from the prompt PROMPT, stopped, with every program
        of the prefix, once its first test program has begun."""
        begun = self.kit / "results" / "quorvane_wine_tests.log"
        self.wine.interrupt(self.run_tests(prompt), lambda: "[ RUN" in text_or_nothing(begun),
                            output="interrupted.txt")

    def native_architecture(self):
        """The system's architecture in the report's words, as the system's
        own environment settings, read in the 64-bit view, give it."""
        key = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\Environment"
        (listed,) = self.reg_queries([(key, "64")], "/v", "PROCESSOR_ARCHITECTURE").values()
        named = [line.split()[-1] for line in listed if line.split()[:1] == ["PROCESSOR_ARCHITECTURE"]]
        return {"AMD64": "x64", "x86": "x86", "ARM64": "ARM64"}.get(named[0] if named else "", "unknown")

    def report_says(self, label, value):
        """The first line of the report with LABEL gives it VALUE, or what it
        says instead."""
        line = next((l for l in self.output.splitlines() if label in l), "")
        if re.match(rf"^{re.escape(label)} +{re.escape(value)}( |$)", line):
            return None
        return f'the kit\'s report says "{line}", where this system gives {label} {value}'

    def closing_count(self):
        """The run's last "N passed, N failed, N skipped", whatever Wine
        printed after it."""
        counts = CLOSING_COUNT.findall(self.output)
        return counts[-1] if counts else ""

    def results_problems(self):
        """The kit wrote its results as the common JUnit readers look for
        them, and every XML file it wrote is well-formed and valid JUnit
        XML; or what is wrong."""
        found = sorted((self.kit / "results").glob("*.xml"))
        if not found:
            return [f"no results in {self.kit / 'results'}"]
        wrong = [f"not named TEST-*.xml: {p}" for p in found if not p.name.startswith("TEST-")]
        wrong += [f"empty results: {p}" for p in found if p.stat().st_size == 0]
        return wrong + junit_check.problems([str(p) for p in found])

    def junit_cases(self):
        """The test cases that the run's JUnit files hold, all told."""
        return sum(len(list(tree.parse(p).getroot().iter("testcase")))
                   for p in (self.kit / "results").glob("TEST-*.xml"))

    def dll_problems(self, version, listed, checksum):
        """The report, and TEST-quorvane_dll.xml, name the kit's DLL as the
        one tested: its VERSION, its SHA-256, whether SHA256SUMS lists it
        (LISTED: yes or no) and its PE checksum (valid or wrong)."""
        digest = hashlib.sha256((self.kit / "Quorvane.dll").read_bytes()).hexdigest()
        lists = "as the kit's SHA256SUMS lists it" if listed == "yes" else \
            "NOT as the kit's SHA256SUMS lists it"
        said = [self.report_says("Quorvane.dll version:", version),
                self.report_says("Quorvane.dll SHA-256:", f"{digest}, {lists}"),
                self.report_says("PE checksum:", "valid" if checksum == "valid" else "WRONG")]
        wanted = {"Quorvane.dll file version": version, "Quorvane.dll SHA-256": digest,
                  "Quorvane.dll listed in SHA256SUMS": listed, "Quorvane.dll PE checksum": checksum}
        return [s for s in said if s] + [
            f"TEST-quorvane_dll.xml does not name the DLL tested: {w}"
            for w in wrong_properties(self.kit / "results" / "TEST-quorvane_dll.xml", wanted)]


def text_or_nothing(path):
    """The text of the file at PATH, or nothing where there is none yet."""
    try:
        return path.read_text(errors="replace")
    except OSError:
        return ""


def wrong_properties(path, wanted):
    """What differs from WANTED, names to values (None: any value), among the
    properties of the JUnit file at PATH, in words."""
    properties = {p.get("name"): p.get("value") for p in tree.parse(path).getroot().iter("property")}
    wrong = []
    for name, value in wanted.items():
        if name not in properties:
            wrong.append(f"no property {name!r}")
        elif value is not None and properties[name] != value:
            wrong.append(f"the property {name!r} is {properties[name]!r}, not {value!r}")
    return wrong
