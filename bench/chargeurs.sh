#!/usr/bin/env bash
# Times the loaders of kg.vorn (python/kgvorn.py, octave/lire_kg.m) against the snippets the
# README gave before them, side by side in one run, on the 30 x 30-node plate; measures the
# peak memory of the Python loader on the full-size file; times Octave's against Python's
# as whole processes, alternating, on the full-size kg.vorn and its kg.mtx; prints the
# ratios and the goals.
#   bash bench/chargeurs.sh [repetitions]     (default 3; needs Debian's python3-numpy,
#                                              python3-scipy, octave and GNU time)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-3}
py=/usr/bin/python3
"$py" -c "import numpy, scipy" 2>/dev/null || { echo "bench/chargeurs.sh needs $py with numpy and scipy" >&2; exit 1; }
command -v octave > /dev/null || { echo "bench/chargeurs.sh needs octave" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench/chargeurs.sh needs GNU time (apt-get install time)" >&2; exit 1; }
cmake -S . -B build -DKGVORN_BENCH=ON > /dev/null
cmake --build build -j 4 --target kgvorn maillages > /dev/null
top=$PWD
work=$top/build/bench-chargeurs
rm -rf "$work" && mkdir -p "$work"
trap 'rm -rf "$work"' EXIT           # 290 MB of kg.vorn: not left behind
for m in plaque pleine; do
  mkdir -p "$work/$m"
  (cd "$work/$m" && "$top/build/bench/maillages" "$m" > maillage.msh && "$top/build/kgvorn" > /dev/null)
done
(cd "$work/pleine" && "$top/build/kgvorn" --mtx > /dev/null)
plaque=$work/plaque/kg.vorn
pleine=$work/pleine/kg.vorn

echo "loaders of kg.vorn, plate: $(stat -c %s "$plaque") bytes"
echo "Python ($("$py" --version 2>&1)), $rep repetitions, alternating:"
"$py" bench/chargeurs.py "$plaque" "$rep"
taille=$(stat -c %s "$pleine")
/usr/bin/time -f "%M" -o "$work/rss" "$py" bench/chargeurs.py --memoire "$pleine" > /dev/null
rss=$(cat "$work/rss")
awk -v r="$rss" -v t="$taille" 'BEGIN {
  printf "  full-size file %d bytes: lire_kg peak memory %d KB = %.2f x the file   goal < 2\n", t, r, r * 1024 / t }'
echo "Octave ($(octave --version 2>/dev/null | head -1 | sed "s/GNU Octave, //")), in one Octave:"
octave --no-gui --quiet --no-history bench/chargeurs.m "$plaque" "$rep"

# Octave's reader against Python's, each a whole process (start-up included), alternating.
oct="octave --no-gui --quiet --no-history bench/chargeurs.m --une"
for f in "$pleine" "$work/pleine/kg.mtx"; do
  rm -f "$work/t_py" "$work/t_oct"
  for _ in $(seq "$rep"); do
    /usr/bin/time -f "%e %M" -a -o "$work/t_py" "$py" bench/chargeurs.py --memoire "$f" > /dev/null
    /usr/bin/time -f "%e %M" -a -o "$work/t_oct" $oct "$f" > /dev/null
  done
  echo "Octave against Python, whole processes, $rep runs each, alternating: $(basename "$f"), $(stat -c %s "$f") bytes"
  awk -v t="$(stat -c %s "$f")" -v nom="$(basename "$f")" '
    function med(a, n,   i, j, x) { for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
                                    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    FNR == 1 { f++ }
    f == 1 { ps[++np] = $1; pm[np] = $2 } f == 2 { os[++no] = $1; om[no] = $2 }
    END { s1 = med(ps, np); s2 = med(os, no); m1 = med(pm, np); m2 = med(om, no)
          printf "  Python %.2f s, %d KB   Octave %.2f s, %d KB (median)\n", s1, m1, s2, m2
          printf "  Octave / Python  %.1f x the time%s; Octave peak %.2f x the file%s\n", s2 / s1,
                 nom == "kg.vorn" ? "   goal <= 3" : "", m2 * 1024 / t, nom == "kg.vorn" ? "   goal < 1" : "" }
  ' "$work/t_py" "$work/t_oct"
done
