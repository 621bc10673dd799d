#!/usr/bin/env bash
# kgvorn-verifier, whole runs (Python start-up, reading the mesh and kg.mtx, the five checks):
# - the 200 x 100 rectangle of 5,001 nodes (rectangle.geo, -setnumber lc 2.2; goal: 2 s),
#   the median of its runs and its peak memory;
# - the plate with a hole of 957,014 nodes (plaque_million.geo, the mesh of bench/mtx.sh,
#   kept in build/bench-mtx/; goal: a few minutes and 16 GB), one run, with its
#   peak memory.
# Both in a build for a million nodes. Needs gmsh, GNU time, Debian's python3 with numpy and
# scipy (and libcholmod3, for the factorization at scale), and about 2 GB free.
#   bash bench/verifier.sh [repetitions]        (default 5; JOBS=4 compile jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-5}
[ -x /usr/bin/time ] || { echo "bench/verifier.sh needs GNU time (apt-get install time)" >&2; exit 1; }
cmake -S . -B build >/dev/null
cmake --build build -j "${JOBS:-4}" --target kgvorn >/dev/null
top=$PWD
prog=$top/build/kgvorn
verif=$top/python/kgvorn-verifier
work=$top/build/bench-mtx
source bench/mesure.sh  # mesure: wall time of one command; mediane; million: the mesh
verdict() {  # a run's status, and its verdict line and factorization from verdict.txt
  echo "  status $1: $(tail -n 1 verdict.txt | iconv -f ISO-8859-1 -t UTF-8)"
  echo "  factorization: $(LC_ALL=C grep -a '^d.finie' verdict.txt | iconv -f ISO-8859-1 -t UTF-8 |
                         sed 's/^[^:]*: *//; s/  .*//')"
}

echo "== rectangle, 5,001 nodes"
d=$work/rectangle-verifier
mkdir -p "$d"
cd "$d"
gmsh -2 -format msh1 -setnumber lc 2.2 "$top/bench/rectangle.geo" -o maillage.msh > gmsh.log
"$prog" --mtx > /dev/null
s=0
/usr/bin/time -f "%M" -o rss "$verif" > verdict.txt 2>&1 || s=$?
verdict $s
: > a.txt
for ((r = 1; r <= rep; r++)); do
  mesure "$verif" | awk '{print $1 / 1e6}' >> a.txt
done
echo "  kgvorn-verifier, whole run    median $(mediane < a.txt) s of $rep (goal <= 2)   peak memory $(cat rss) KB"

echo "== plate with a hole, 957,014 nodes"
million "$work/million"
[ -s kg.mtx ] && [ kg.mtx -nt million.msh ] || "$prog" --mtx > /dev/null
s=0
/usr/bin/time -f "%e %M" -o rss "$verif" > verdict.txt 2>&1 || s=$?
verdict $s
read -r temps memoire < rss
echo "  kgvorn-verifier, whole run    $temps s (goal: a few minutes)   peak memory $memoire KB (goal < 16000000)"
