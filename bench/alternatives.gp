# The picture of the alternatives' table: a bar for each method, its median
# per change, and the spread of its rounds (p10 to p90), on a logarithmic
# scale, for reg.exe costs a thousand times what the others do.
#   gnuplot -c bench/alternatives.gp TABLE SVG ABOUT
# TABLE is what quorvane_bench --table writes; ABOUT, the line under the
# title, says where and when it was measured.
table = ARG1
picture = ARG2
about = ARG3
set terminal svg size 1100,620 font "sans,13" background "white"
set output picture
set datafile separator "\t"
set title "One registry change in the 64-bit view: the median per change, and p10 to p90\n".about noenhanced
set logscale y
set yrange [10:200000]
set ylabel "microseconds per change (logarithmic)"
set grid ytics
set style fill solid 0.5 border -1
set xtics rotate by 25 right scale 0 noenhanced
set offsets 0.5, 0.5, 0, 0
set bmargin 10
set lmargin 24
set rmargin 8
unset key
plot table using 0:2:3:4:(0.6):xtic(1) with boxerrorbars lc rgb "#3b6fb6", \
     table using 0:4:(sprintf("%.1f us\n%.2f x", $2, $5)) with labels offset 0,1.8 font "sans,11"
