#!/usr/bin/env bash
# The benchmark's picture and its table in Markdown, made from a table as
# quorvane_bench --table writes it: every method has its bar's label, made
# from its own median and ratio, and the line that says where it was
# measured; and its row of the table, a median of 1,000 µs or more in ms.
#   picture_test.sh GNUPLOT SCRIPT OUT_DIR
set -euo pipefail
. "$(dirname "$0")/../tests/support/check_helpers.sh"
arguments 3 "GNUPLOT SCRIPT OUT_DIR" "$@"
gnuplot=$1
script=$2
out=$3

rm -rf "$out"
mkdir -p "$out"
printf '%s\n' '# method	median_us	p10_us	p90_us	ratio_to_fastest' \
  'the exports, from a C host	42.969	41.500	44.600	1.385' \
  'Win32 by hand, no flush	31.026	30.100	33.200	1.000' \
  'reg.exe /reg:64, a process per change	37170.070	35683.000	47100.000	1198.050' \
  '# the include / the exports from C, median of the rounds: 1.308' >"$out/table.tsv"
"$gnuplot" -c "$script" "$out/table.tsv" "$out/picture.svg" "a machine, 2026-12-24" \
  >"$out/gnuplot.log" 2>&1 || { cat "$out/gnuplot.log"; fail "gnuplot failed"; }
for text in 'the exports, from a C host' 'Win32 by hand, no flush' \
  'reg.exe /reg:64, a process per change' '43.0 us' '1.39 x' '31.0 us' '1.00 x' \
  '37170.1 us' '1198.05 x' 'a machine, 2026-12-24'; do
  grep -qF "$text" "$out/picture.svg" || fail "the picture has no \"$text\""
done
"$(dirname "$0")/alternatives_table.sh" "$out/table.tsv" >"$out/table.md"
for row in '| the exports, from a C host | 43.0 µs | -3.4% / +3.8% | 1.39 |' \
  '| reg.exe /reg:64, a process per change | 37.2 ms | -4.0% / +26.7% | 1198.05 |' \
  'the include / the exports from C, median of the rounds: 1.308'; do
  grep -qxF -- "$row" "$out/table.md" || { cat "$out/table.md"; fail "the table has no row \"$row\""; }
done
