"""Programs in a Wine prefix, for the checks written in Python. No wait on
one is without a bound: a program still on after it is hung, and ended
with all it started (checks.Hung)."""
import os
import pathlib
import subprocess
import time

from checks import end_session, run_to_file, started_alone, wait_bounded

# No program of the tests' runs this long under Wine; a test of the bound
# itself sets a short one. The figure has a file of its own, which the
# shell checks read as it stands (check_helpers.sh).
BOUND_SECONDS = int(os.environ.get("QUORVANE_WINE_BOUND_SECONDS") or
                    (pathlib.Path(__file__).resolve().parent / "wine_bound_seconds").read_text())


def windows_path(path):
    """PATH as a Windows program under Wine names it."""
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    """Programs in the Wine prefix PREFIX, through the suite's WINE_RUN, each
    with its output in a file in OUT."""

    def __init__(self, wine_run, prefix, out, environment=None, bound=BOUND_SECONDS):
        self.wine_run, self.prefix, self.out = wine_run, prefix, pathlib.Path(out)
        self.environment, self.bound = environment, bound

    def run(self, *command, output="run.txt", cwd=None):
        """COMMAND run in the folder CWD (Wine's Z: drive names it): its exit
        code and its output."""
        return run_to_file([self.wine_run, self.prefix, *command], self.out / output,
                           bound=self.bound, env=self.environment, cwd=cwd)

    def interrupt(self, command, begun, output):
        """COMMAND started, with its output into the file OUTPUT in OUT, and
        stopped with every program of the prefix, its server with them, once
        BEGUN() holds (or it has ended). A process of the run that outlives
        the server, as one still starting when the server ended can, is
        then ended by its id."""
        with open(self.out / output, "wb") as out:
            process = started_alone([self.wine_run, self.prefix, *command], stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, env=self.environment)
        deadline = time.monotonic() + self.bound
        while process.poll() is None and time.monotonic() < deadline and not begun():
            time.sleep(0.2)
        self.run("--stop", output="stop.txt")
        end_session(process.pid)
        wait_bounded(process, self.bound, "the interrupted run")

    def reg(self, *arguments):
        """reg.exe with ARGUMENTS: its exit code and its output."""
        return self.run("C:\\windows\\system32\\reg.exe", *arguments, output="reg.txt")

    def delete_in_both_views(self, *keys):
        for key in keys:
            for view in ("64", "32"):
                self.reg("delete", key, "/f", f"/reg:{view}")
