#!/usr/bin/env python3
"""A source of the kit's programs compiled as the build compiles it, but
through a compiler cache with a base folder and an empty cache of its own:
ccache's base_dir hands the compiler the source's path relative to the
build, and the object must still name the source from the tree's top
(./tests/...), where the kit holds it, as a compile without the cache does.

  source_names_test.py SOURCE_DIR BUILD_DIR SOURCE OUT_DIR"""
import json
import os
import pathlib
import re
import shlex
import shutil
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import checks  # noqa: E402
import compiler_cache  # noqa: E402

GIVEN = None


class SourceNamesTest(unittest.TestCase):
    def test_a_source_compiled_through_a_cache_is_named_from_the_trees_top(self):
        top = pathlib.Path(GIVEN["SOURCE_DIR"]).resolve()
        source = pathlib.Path(GIVEN["SOURCE"]).resolve()
        out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir(parents=True)
        listed = json.loads((pathlib.Path(GIVEN["BUILD_DIR"]) / "compile_commands.json").read_text())
        entry, = (e for e in listed if pathlib.Path(e["file"]).resolve() == source)
        command = shlex.split(entry["command"])
        command[command.index("-o") + 1] = str(out / "source.obj")
        environment = dict(os.environ, **compiler_cache.settings(out / "ccache", top))
        environment.pop("CCACHE_DISABLE", None)
        code, output = checks.run_to_file(["ccache", *command], out / "compile.log",
                                          cwd=entry["directory"], env=environment)
        self.assertEqual(code, 0, f"the compile failed\n{output}")
        name = source.relative_to(top).as_posix()
        found = set(re.findall(rb"[!-~]*" + re.escape(name.encode()),
                               (out / "source.obj").read_bytes()))
        self.assertEqual(found, {f"./{name}".encode()},
                         f"a source compiled through a compiler cache is named {sorted(found)}, "
                         f"not ./{name}")


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["SOURCE_DIR", "BUILD_DIR", "SOURCE", "OUT_DIR"])
    unittest.main()
