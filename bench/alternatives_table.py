#!/usr/bin/env python3
"""The alternatives' table in Markdown, from a table as quorvane_bench
--table writes it (microseconds): each method's median per change, in ms
from 1,000 µs up, its p10 and p90 against the median, and its ratio to the
fastest; then the table's closing note on the include.

  alternatives_table.py TABLE"""
import sys


def markdown(table):
    lines = ["| method | median per change | p10 / p90 | ratio to the fastest |",
             "|---|---|---|---|"]
    notes = []
    for line in table.splitlines():
        if line.startswith("# the ") and " / " in line:
            notes.append(line[len("# "):])
        if line.startswith("#") or not line:
            continue
        method, *figures = line.split("\t")
        median, p10, p90, ratio = (float(f) for f in figures)
        unit, scale = ("ms", 1000) if median >= 1000 else ("µs", 1)
        spread = f"{100 * (p10 / median - 1):+.1f}% / {100 * (p90 / median - 1):+.1f}%"
        lines.append(f"| {method} | {median / scale:.1f} {unit} | {spread} | {ratio:.2f} |")
    for note in notes:
        lines += ["", note]
    return "\n".join(lines)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as file:
        print(markdown(file.read()))
