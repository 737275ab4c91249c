"""The tests a build's CTest lists (`ctest --show-only=json-v1`), as the
table of planted faults names them and its runner runs them."""
import json
import pathlib
import subprocess


class Test:
    """A test as CTest lists it."""

    def __init__(self, listed):
        self.full_name = listed["name"]
        # gtest_discover_tests adds "  # GetParam() = ..." to a name.
        self.name = self.full_name.split("  # ")[0]
        properties = {p["name"]: p["value"] for p in listed.get("properties", [])}
        self.labels = properties.get("LABELS", [])
        self.cost = float(properties.get("COST", 0))
        self.command = command = listed.get("command", [])
        # The fixtures it needs and those it ends, and whether all it does
        # is stop a server.
        self.requires = properties.get("FIXTURES_REQUIRED", [])
        self.cleans_up = properties.get("FIXTURES_CLEANUP", [])
        self.environment = {name: value for name, _, value in
                            (setting.partition("=") for setting in properties.get("ENVIRONMENT", []))}
        self.stops_a_server = command[-1:] == ["--stop"]
        # A GoogleTest case: its program, named before its filter, in each
        # tier its labels say it runs in.
        filters = [i for i, a in enumerate(command) if a.startswith("--gtest_filter=")]
        self.program = (f"{pathlib.Path(command[filters[0] - 1]).name} ({' '.join(sorted(self.labels))})"
                        if filters else None)

    @property
    def googletest(self):
        """A GoogleTest case reports each failure as it meets it; any other
        test is a script that says why it failed at its end."""
        return self.program is not None


def listed(build, listing):
    """The tests the build BUILD lists, by way of the file LISTING."""
    with open(listing, "wb") as out:
        subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"],
                       stdout=out, stderr=subprocess.DEVNULL, check=True)
    return [Test(t) for t in json.loads(pathlib.Path(listing).read_text())["tests"]]
