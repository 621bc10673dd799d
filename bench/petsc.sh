#!/usr/bin/env bash
# The million-node quarter plate with a hole (examples/kirsch/plaque.geo at h = 0.0024:
# 958,646 nodes, 1.91 million triangles; gmsh takes about 75 s, once, and the mesh is kept
# in build-1000000/bench-petsc) solved by examples/petsc/resoudre.py on 1, 2 and 4 MPI
# ranks, K loaded from kg.petsc (MatLoad, each rank reading its own rows) and from kg.mtx
# (read by rank 0, which hands each rank its rows): the phases that the script prints,
# median, lowest and highest of the repetitions, and its CG iterations. First the writer of
# kg.petsc in that run against dd writing as many bytes (bench_petsc, pair by pair).
# Everything in a build for a million nodes and two million triangles.
# Needs gmsh, Google Benchmark (the bench build), Debian's python3 with numpy, scipy,
# petsc4py and mpi4py, OpenMPI, about 1.5 GB free and 6 GB of memory.
#   bash bench/petsc.sh [repetitions]        (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-3}
py=/usr/bin/python3
top=$PWD
cmake -S . -B build-1000000 -DNBRNDS=1000000 -DNBRELTS=2000000 -DKGVORN_TESTS=OFF \
  -DKGVORN_BENCH=ON >/dev/null
cmake --build build-1000000 -j "$(nproc)" --target kgvorn bench_petsc >/dev/null
d=$top/build-1000000/bench-petsc/plaque
mkdir -p "$d"
if [ ! -s "$d/maillage.msh" ] || [ "$d/maillage.msh" -ot examples/kirsch/plaque.geo ]; then
  "$py" -c "import sys; sys.path.insert(0, 'examples/kirsch'); import quart; quart.mailler(0.0024, '$d')"
fi
cd "$d"
"$top/build-1000000/kgvorn" --petsc --mtx > console
echo "== kg.petsc: $(sed -n 2p maillage.msh) nodes, $(stat -c %s kg.petsc) bytes (kg.mtx $(stat -c %s kg.mtx))"
"$top/build-1000000/bench/bench_petsc" "$((3 * rep))"

racine=()
[ "$(id -u)" = 0 ] && racine=(--allow-run-as-root)
# "median (lowest - highest)" of the numbers on stdin.
etendue() {
  sort -g | awk '{a[NR]=$1} END {printf "%.2f (%.2f - %.2f)", a[int((NR+1)/2)], a[1], a[NR]}'
}
echo "== examples/petsc/resoudre.py, seconds: median (lowest - highest) of $rep runs"
printf "%-9s %5s  %-20s %-20s %-20s %-20s %s\n" "K from" ranks load "GAMG set-up" "CG solve" total iterations
for source in kg.petsc kg.mtx; do
  option=()
  [ "$source" = kg.mtx ] && option=(--mtx)
  for n in 1 2 4; do
    : > phases.txt
    for ((r = 1; r <= rep; r++)); do
      sync
      mpirun "${racine[@]}" --oversubscribe --bind-to none -n "$n" "$py" \
        "$top/examples/petsc/resoudre.py" . --direct 0 "${option[@]}" > sortie.txt
      grep -q "(converge)" sortie.txt || { cat sortie.txt >&2; exit 1; }
      sed -n 's/^phases (s) : //p' sortie.txt | tr -d , >> phases.txt
      sed -n 's/^CG + GAMG : \([0-9]*\) iterations.*/iterations \1/p' sortie.txt >> phases.txt
    done
    champ() { grep -o "$1 [0-9.]*" phases.txt | awk '{print $2}' | etendue; }
    printf "%-9s %5d  %-20s %-20s %-20s %-20s %s\n" "$source" "$n" "$(champ chargement)" \
      "$(champ preparation)" "$(champ resolution)" "$(champ total)" \
      "$(grep -o 'iterations [0-9]*' phases.txt | awk '{print $2}' | sort -n | uniq | tr '\n' ' ')"
  done
done
