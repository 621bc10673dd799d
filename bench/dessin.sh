#!/usr/bin/env bash
# kgvorn-dessin at a million nodes: the plate with a hole of plaque_million.geo (957,014
# nodes, 1.91 million triangles; meshed by gmsh once, about 100 s, or taken from
# bench/mtx.sh's folder), in the default build. Measures
# the whole run (median wall time of the repetitions, peak memory), the size of
# maillage.svg, and the time rsvg-convert and headless Chromium take to render it; the PNGs
# stay in the work folder, to be looked at. Then, once, the same mesh drawn triangle by
# triangle (KGVORN_DESSIN_SEUIL raised past it), the picture the program made before it had
# a large form, for comparison. Measured, not asserted: the goals, under 20 MB and within
# seconds, are printed beside the figures.
#   bash bench/dessin.sh [repetitions]        (default 5; needs gmsh and GNU time)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-5}
[ -x /usr/bin/time ] || { echo "bench/dessin.sh needs GNU time: apt-get install time" >&2; exit 1; }
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target kgvorn-dessin >/dev/null
top=$PWD
work=$top/build/bench-dessin
mkdir -p "$work"
cd "$work"

source "$top/bench/mesure.sh"  # mesure: wall time of one command
mediane() {  # samples on stdin -> their median
  sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
taille() { awk -v o="$(stat -c %s "$1")" 'BEGIN {printf "%.2f MB (%d bytes)", o / 1e6, o}'; }

geo=$top/bench/plaque_million.geo
mtx=$top/build/bench-mtx/million/million.msh
if [ -s "$mtx" ] && [ "$mtx" -nt "$geo" ]; then
  ln -sf "$mtx" maillage.msh
elif [ ! -s million.msh ] || [ million.msh -ot "$geo" ]; then
  gmsh -2 -format msh1 "$geo" -o million.msh > gmsh.log
  ln -sf million.msh maillage.msh
else
  ln -sf million.msh maillage.msh
fi
prog=$top/build/kgvorn-dessin

echo "== plate with a hole, $(sed -n 2p maillage.msh) nodes" \
  "(default build)"
/usr/bin/time -f "%M" -o rss "$prog" > console
: > a.txt
for ((r = 1; r <= rep; r++)); do
  mesure "$prog" | awk '{print $1 / 1e6}' >> a.txt
done
echo "  $(cat console)"
echo "  maillage.svg                  $(taille maillage.svg) (goal < 20 MB)"
echo "  kgvorn-dessin, whole run      median $(mediane < a.txt) s of $rep" \
  "  peak memory $(cat rss) KB"
if command -v rsvg-convert > /dev/null; then
  t=$(mesure rsvg-convert maillage.svg -o rsvg.png)
  echo "  rsvg-convert to PNG           $(awk -v t="$t" 'BEGIN {print t / 1e6}') s   $work/rsvg.png"
fi
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -n "$chromium" ]; then
  profil=$(mktemp -d)
  bac=()
  [ "$(id -u)" -ne 0 ] || bac=(--no-sandbox)
  t=$(mesure "$chromium" --headless --disable-gpu "${bac[@]}" --user-data-dir="$profil" \
        --window-size=1400,1000 --screenshot="$work/chromium.png" "file://$work/maillage.svg")
  rm -rf "$profil"
  echo "  chromium --headless to PNG    $(awk -v t="$t" 'BEGIN {print t / 1e6}') s" \
    "(starting the browser included)   $work/chromium.png"
fi

echo "== the same mesh drawn triangle by triangle (KGVORN_DESSIN_SEUIL=100000000), once"
mkdir -p plein
ln -sf ../maillage.msh plein/maillage.msh
cd plein
t=$(mesure env KGVORN_DESSIN_SEUIL=100000000 "$prog")
echo "  maillage.svg                  $(taille maillage.svg)"
echo "  kgvorn-dessin, whole run      $(awk -v t="$t" 'BEGIN {print t / 1e6}') s"
rm -f maillage.svg
