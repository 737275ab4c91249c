#!/usr/bin/env python3
"""watched_tool.py sees the secret however a tool is handed it: in an
argument, in any environment name, or in a file an argument names with any
option; and notes nothing for a tool handed none of it. Run with `true` as
the watched tool, in a folder of its own.

  watched_tool_test.py OUT_DIR"""
import os
import pathlib
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
SECRET = "watched secret 5"
GIVEN = None

# (what, the arguments, the environment added, what each notes file must
# hold: its lines with SECRET_FILE and OTHER_FILE for their paths). The file
# with the secret is made readable by its owner alone, the other file by all.
CASES = [
    ("-readpass FILE", ["-readpass", "SECRET_FILE"], {}, {"secret-modes": ["600 SECRET_FILE"]}),
    ("-passin file:FILE", ["-passin", "file:SECRET_FILE"], {}, {"secret-modes": ["600 SECRET_FILE"]}),
    ("--password-file=FILE", ["--password-file=SECRET_FILE"], {}, {"secret-modes": ["600 SECRET_FILE"]}),
    ("a file under any option", ["--whatever", "SECRET_FILE"], {}, {"secret-modes": ["600 SECRET_FILE"]}),
    ("the secret as an argument", ["-pass", SECRET], {}, {"on-command-lines": ["true"]}),
    ("the secret within an argument", [f"pass:{SECRET}"], {}, {"on-command-lines": ["true"]}),
    ("a signing setting", [], {"QUORVANE_SIGN_PIN": "1234"}, {"environments": ["true: QUORVANE_SIGN_PIN"]}),
    ("the secret under another name", [], {"SIGNING_SECRET": SECRET},
     {"environments": ["true: SIGNING_SECRET"]}),
    ("a file without the secret", ["-in", "OTHER_FILE", "file:OTHER_FILE"], {}, {}),
]


class WatchedToolTest(unittest.TestCase):
    def test_each_way_of_handing_the_secret_is_noted(self):
        for what, arguments, environment, wanted in CASES:
            with self.subTest(what):
                watch = pathlib.Path(GIVEN["OUT_DIR"]) / "watch"
                shutil.rmtree(watch, ignore_errors=True)
                (watch / "bin").mkdir(parents=True)
                (watch / "secret").write_text(SECRET)
                (watch / "bin" / "true").symlink_to(HERE / "watched_tool.py")
                files = {"SECRET_FILE": watch / "secret-file", "OTHER_FILE": watch / "other-file"}
                files["SECRET_FILE"].write_text(f"{SECRET}\n")
                files["SECRET_FILE"].chmod(0o600)
                files["OTHER_FILE"].write_text("nothing secret\n")

                def placed(text):
                    for name, path in files.items():
                        text = text.replace(name, str(path))
                    return text
                env = {name: value for name, value in os.environ.items()
                       if not name.startswith("QUORVANE_SIGN_") and SECRET not in value}
                env.update(environment, PATH=f"{watch / 'bin'}{os.pathsep}{os.environ['PATH']}")
                code, output = checks.run_to_file(["true", *map(placed, arguments)],
                                                  watch / "output.txt", env=env)
                self.assertEqual(code, 0, f"the watched tool did not run the tool: {output}")
                for notes in ("secret-modes", "environments", "on-command-lines"):
                    path = watch / notes
                    lines = path.read_text().splitlines() if path.exists() else []
                    expected = [placed(line) for line in wanted.get(notes, [])]
                    if notes == "environments" and not expected:
                        expected = ["true:"]
                    self.assertEqual(lines, expected, f"{what}: the watch noted in {notes} {lines}")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["OUT_DIR"])
    unittest.main()
