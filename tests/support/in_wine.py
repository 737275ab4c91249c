"""Programs in a Wine prefix, for the checks written in Python."""
import pathlib
import subprocess

from checks import run_to_file


def windows_path(path):
    """PATH as a Windows program under Wine names it."""
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    """Programs in the Wine prefix PREFIX, through the suite's WINE_RUN, each
    with its output in a file in OUT."""

    def __init__(self, wine_run, prefix, out, environment=None):
        self.wine_run, self.prefix, self.out = wine_run, prefix, pathlib.Path(out)
        self.environment = environment

    def run(self, *command, output="run.txt", cwd=None):
        """COMMAND run in the folder CWD (Wine's Z: drive names it): its exit
        code and its output."""
        return run_to_file([self.wine_run, self.prefix, *command], self.out / output,
                           env=self.environment, cwd=cwd)

    def start(self, *command, output):
        """COMMAND started, with its output into the file OUTPUT in OUT: the
        running process, for a caller that stops it."""
        with open(self.out / output, "wb") as out:
            return subprocess.Popen([self.wine_run, self.prefix, *command], stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, env=self.environment)

    def reg(self, *arguments):
        """reg.exe with ARGUMENTS: its exit code and its output."""
        return self.run("C:\\windows\\system32\\reg.exe", *arguments, output="reg.txt")

    def delete_in_both_views(self, *keys):
        for key in keys:
            for view in ("64", "32"):
                self.reg("delete", key, "/f", f"/reg:{view}")
