#!/usr/bin/env python3
"""The benchmark's picture and its table in Markdown, made from a table as
quorvane_bench --table writes it: every method has its bar's label, made
from its own median and ratio, and the line that says where it was
measured; and its row of the table, a median of 1,000 µs or more in ms.

  picture_test.py GNUPLOT SCRIPT OUT_DIR"""
import pathlib
import shutil
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "support"))
import checks  # noqa: E402
import alternatives_table  # noqa: E402

GIVEN = None
TABLE = """# method\tmedian_us\tp10_us\tp90_us\tratio_to_fastest
the exports, from a C host\t42.969\t41.500\t44.600\t1.385
Win32 by hand, no flush\t31.026\t30.100\t33.200\t1.000
reg.exe /reg:64, a process per change\t37170.070\t35683.000\t47100.000\t1198.050
# the include / the exports from C, median of the rounds: 1.308
# the Inno Setup include / the exports from C, median of the rounds: 2.471
"""
WHERE = "a machine, 2026-12-24"
IN_THE_PICTURE = ["the exports, from a C host", "Win32 by hand, no flush",
                  "reg.exe /reg:64, a process per change", "43.0 us", "1.39 x", "31.0 us", "1.00 x",
                  "37170.1 us", "1198.05 x", WHERE]
TABLE_ROWS = ["| the exports, from a C host | 43.0 µs | -3.4% / +3.8% | 1.39 |",
              "| reg.exe /reg:64, a process per change | 37.2 ms | -4.0% / +26.7% | 1198.05 |",
              "the include / the exports from C, median of the rounds: 1.308",
              "the Inno Setup include / the exports from C, median of the rounds: 2.471"]


class PictureTest(unittest.TestCase):
    def setUp(self):
        self.out = pathlib.Path(GIVEN["OUT_DIR"])
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        (self.out / "table.tsv").write_text(TABLE)

    def test_the_picture_labels_every_method(self):
        picture = self.out / "picture.svg"
        code, output = checks.run_to_file([GIVEN["GNUPLOT"], "-c", GIVEN["SCRIPT"],
                                           str(self.out / "table.tsv"), str(picture), WHERE],
                                          self.out / "gnuplot.log")
        self.assertEqual(code, 0, f"gnuplot failed\n{output}")
        drawn = picture.read_text()
        for text in IN_THE_PICTURE:
            self.assertIn(text, drawn, f'the picture has no "{text}"')

    def test_the_table_has_a_row_for_every_method(self):
        table = alternatives_table.markdown(TABLE)
        print(table)
        for row in TABLE_ROWS:
            self.assertIn(row, table.splitlines(), f'the table has no row "{row}"')


if __name__ == "__main__":
    GIVEN = checks.arguments(__doc__, ["GNUPLOT", "SCRIPT", "OUT_DIR"])
    unittest.main()
