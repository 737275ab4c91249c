#!/usr/bin/env bash
# The alternatives' table in Markdown, from a table as quorvane_bench
# --table writes it (microseconds): each method's median per change, in ms
# from 1,000 µs up, its p10 and p90 against the median, and its ratio to the
# fastest; then the table's closing note on the include.
#   alternatives_table.sh TABLE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: alternatives_table.sh TABLE"; exit 2; }
echo "| method | median per change | p10 / p90 | ratio to the fastest |"
echo "|---|---|---|---|"
awk -F '\t' '!/^#/ {
  unit = $2 >= 1000 ? "ms" : "µs"; scale = $2 >= 1000 ? 1000 : 1
  printf "| %s | %.1f %s | %+.1f%% / %+.1f%% | %.2f |\n", $1, $2 / scale, unit,
         100 * ($3 / $2 - 1), 100 * ($4 / $2 - 1), $5 }' "$1"
sed -n 's/^# \(the include.*\)/\n\1/p' "$1"
