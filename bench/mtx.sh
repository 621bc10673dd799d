#!/usr/bin/env bash
# kgvorn --mtx at scale and at the speed of the disk, side by side in one run:
# - a plate with a hole of 957,014 nodes and 1.91 million triangles, meshed by gmsh from
#   plaque_million.geo (about 100 s, once: the mesh is kept in the build folder), in the
#   default build: the whole run, A, against scipy.io.mmwrite writing the same matrix
#   already in memory with as many digits, B (mmwrite.py; its load is not timed), in turn
#   A B A B, the ratio taken pair by pair; peak memory of the whole run;
# - the 200 x 100 rectangle of 5,001 nodes (rectangle.geo, -setnumber lc 2.2), in the
#   default build: the whole run against dd writing as many bytes into the same folder, in
#   turn;
# - with KGVORN_AVANT=PROGRAM (another version's kgvorn, built for these meshes), both rows
#   again, this build's run against that one's, in turn, the ratio pair by pair.
# Needs gmsh, GNU time and Debian's python3 with numpy and scipy, and about 2 GB free.
#   bash bench/mtx.sh [repetitions]        (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-5}
[ -x /usr/bin/time ] || { echo "bench/mtx.sh needs GNU time (apt-get install time)" >&2; exit 1; }
py=/usr/bin/python3
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target kgvorn >/dev/null
top=$PWD
work=$top/build/bench-mtx
mkdir -p "$work"

source bench/mesure.sh  # mesure: wall time of one command; mediane; million: the mesh

# This build against KGVORN_AVANT, in turn, in the current folder: the median of the pairs.
contre() {
  [ -n "${KGVORN_AVANT:-}" ] || return 0
  : > c.txt
  for ((r = 1; r <= 3 * rep; r++)); do
    a=$(mesure "$prog" --mtx)
    b=$(mesure "$KGVORN_AVANT" --mtx)
    awk -v a="$a" -v b="$b" 'BEGIN {print a / b}' >> c.txt
  done
  echo "  this build / $KGVORN_AVANT   median $(mediane < c.txt) (pair by pair, $((3 * rep)) pairs)"
}

echo "== plate with a hole, 957,014 nodes (default build)"
million "$work/million"
prog=$top/build/kgvorn
/usr/bin/time -f "%M" -o rss "$prog" --mtx > console
[ -s ijv.npz ] && [ ijv.npz -nt kg.mtx ] || "$py" "$top/bench/mmwrite.py" prepare kg.mtx ijv.npz
"$py" "$top/bench/mmwrite.py" write ijv.npz scipy.mtx > /dev/null
: > a.txt; : > b.txt; : > ab.txt
for ((r = 1; r <= rep; r++)); do
  a=$(mesure "$prog" --mtx)
  sync
  b=$("$py" "$top/bench/mmwrite.py" write ijv.npz scipy.mtx)
  echo "$a" | awk '{print $1 / 1e6}' >> a.txt
  echo "$b" >> b.txt
  awk -v a="$a" -v b="$b" 'BEGIN {print b / (a / 1e6)}' >> ab.txt
done
echo "  kg.mtx $(stat -c %s kg.mtx) bytes, $(sed -n 3p kg.mtx | awk '{print $3}') entries; scipy's file $(stat -c %s scipy.mtx) bytes"
echo "  kgvorn --mtx, whole run       median $(mediane < a.txt) s of $rep   peak memory $(cat rss) KB (goal < 1000000)"
echo "  scipy.io.mmwrite alone        median $(mediane < b.txt) s"
echo "  mmwrite / kgvorn --mtx        median $(mediane < ab.txt) (pair by pair; goal >= 5)"
rm -f scipy.mtx
contre

echo "== rectangle, 5,001 nodes (default build)"
d=$work/rectangle
mkdir -p "$d"
cd "$d"
gmsh -2 -format msh1 -setnumber lc 2.2 "$top/bench/rectangle.geo" -o maillage.msh > gmsh.log
"$prog" --mtx > /dev/null
taille=$(stat -c %s kg.mtx)
dd if=/dev/zero of=dd.out bs=1M count="$taille" iflag=count_bytes status=none
: > a.txt; : > b.txt; : > ab.txt
for ((r = 1; r <= 3 * rep; r++)); do
  a=$(mesure "$prog" --mtx)
  b=$(mesure dd if=/dev/zero of=dd.out bs=1M count="$taille" iflag=count_bytes status=none)
  echo "$a" >> a.txt; echo "$b" >> b.txt
  awk -v a="$a" -v b="$b" 'BEGIN {print a / b}' >> ab.txt
done
rm -f dd.out
echo "  kg.mtx $taille bytes, $(sed -n 3p kg.mtx | awk '{print $3}') entries, $(sed -n 2p maillage.msh) nodes"
echo "  kgvorn --mtx, whole run       median $(mediane < a.txt) us of $((3 * rep))"
echo "  dd of as many bytes           median $(mediane < b.txt) us"
echo "  kgvorn --mtx / dd             median $(mediane < ab.txt) (pair by pair; goal <= 2)"
contre
