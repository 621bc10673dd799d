#!/usr/bin/env bash
# Times the whole program on the two benchmark meshes, side by side in one run, against
# dd writing as many bytes into the same folder and against the plain stream writer of
# the same matrix; prints best and median wall times, peak memory and the ratios. Then the
# scale rows, in a build whose kg.vorn holds 5,100 nodes (-DNBRNDS=5100): a 4,900-node strip
# numbered row by row (kg.vorn of 1.6 GB), and two plates meshed by gmsh at run time from the
# .geo files of this folder, a 200 x 100 rectangle of 5,001 nodes (1.7 GB) and a plate with a
# hole of 1,808 nodes (220 MB), each against dd and with the spread of node numbers in one
# triangle; each is skipped when the disk has no room for it twice, the gmsh rows when gmsh
# is missing. With KGVORN_BENCH_GRAND=1, a build for 25,000 on a 20,105-node plate with a
# hole (kg.vorn of 28 GB, timed once against dd, one file at a time: it needs 30 GB free).
#   bash bench/run.sh [repetitions]        (default 5; needs GNU time: apt-get install time)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-5}
[ -x /usr/bin/time ] || { echo "bench/run.sh needs GNU time (apt-get install time)" >&2; exit 1; }
cmake -S . -B build -DKGVORN_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target kgvorn kgvorn_simple maillages >/dev/null
cmake -S . -B build-5100 -DNBRNDS=5100 -DKGVORN_TESTS=OFF >/dev/null
cmake --build build-5100 -j "$(nproc)" --target kgvorn >/dev/null
top=$PWD
work=$top/build/bench-run
rm -rf "$work" && mkdir -p "$work"

source bench/mesure.sh  # mesure: wall time of one command
# Peak resident memory of one command, in KB.
memoire() {
  /usr/bin/time -f "%M" -o "$work/rss" "$@" > /dev/null 2>&1
  cat "$work/rss"
}
stats() {  # microsecond samples on stdin -> "best median" in seconds
  sort -n | awk '{a[NR]=$1} END {printf "%.3f %.3f\n", a[1]/1e6, a[int((NR+1)/2)]/1e6}'
}

mkdir -p "$work/carre"
cp examples/carre/maillage.msh "$work/carre/"
echo "unit square: peak memory $(cd "$work/carre" && memoire "$top/build/kgvorn") KB"

# Times PROGRAM and dd writing as many bytes, alternating, in the current folder, which
# holds the mesh; prints "program best median / dd best median" seconds.
# Both replace a file of the same size at every timed run (an untimed run of each first):
# truncating a file that is on disk costs as much as a third of the time here.
duel() {
  local prog=$1 taille
  "$prog" > /dev/null
  taille=$(stat -c %s kg.vorn)
  dd if=/dev/zero of=dd.out bs=1M count="$taille" iflag=count_bytes status=none
  : > prog.txt; : > dd.txt
  for ((r = 1; r <= rep; r++)); do
    mesure "$prog" >> prog.txt
    mesure dd if=/dev/zero of=dd.out bs=1M count="$taille" iflag=count_bytes status=none >> dd.txt
  done
  rm -f dd.out
  read -r pb pm < <(stats < prog.txt)
  read -r db dm < <(stats < dd.txt)
  # Each run against the dd run that follows it: a machine whose speed drifts during the row
  # moves both alike.
  paires=$(paste prog.txt dd.txt | awk '{ print $1 / $2 }' | sort -g |
           awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] }')
}
rapport() {  # the lines of one row: what the program and dd took, peak memory
  echo "  program       $pb / $pm   peak memory $rss KB"
  echo "  dd            $db / $dm"
  awk -v p="$pm" -v d="$dm" -v pb="$pb" -v db="$db" 'BEGIN {
    printf "  program / dd           %.2f (median)  %.2f (best)", p / d, pb / db }'
  echo "  $paires (median of the pairs)   goal <= 1.2"
}
# The largest difference of node numbers inside one triangle of maillage.msh.
ecart() {
  awk '/^\$ELM/ { e = 1; next } /^\$ENDELM/ { e = 0 }
       e && NF >= 8 && $2 == 2 { a = $(NF - 2); b = $(NF - 1); c = $NF
         h = a > b ? a : b; h = h > c ? h : c; l = a < b ? a : b; l = l < c ? l : c
         if (h - l > s) s = h - l }
       END { print s + 0 }' maillage.msh
}
# Room for kg.vorn and dd's copy of it, given kg.vorn's size in GB.
place() { [ "$(df -Pk . | awk 'NR == 2 {print $4}')" -gt $(($1 * 2 * 1000000 + 500000)) ]; }

for m in pleine plaque; do
  d=$work/$m
  mkdir -p "$d"
  cd "$d"
  "$top/build/bench/maillages" "$m" > maillage.msh
  # The program and dd alternate; the slow plain writer runs after them, fewer times.
  duel "$top/build/kgvorn"
  taille=$(stat -c %s kg.vorn)
  somme=$(md5sum < kg.vorn)
  : > simple.txt
  for ((r = 1; r <= (rep < 3 ? rep : 3); r++)); do
    mesure "$top/build/bench/kgvorn_simple" >> simple.txt
  done
  [ "$(md5sum < kg.vorn)" = "$somme" ] || { echo "$m: the plain writer wrote other bytes" >&2; exit 1; }
  rss=$(memoire "$top/build/kgvorn")
  read -r sb sm < <(stats < simple.txt)
  lignes=$(wc -l < kg.vorn)
  echo
  echo "$m: kg.vorn $taille bytes, $lignes lines; best / median seconds of $rep runs (plain writer: $(wc -l < simple.txt))"
  rapport
  echo "  plain writer  $sb / $sm"
  awk -v p="$pm" -v s="$sm" -v pb="$pb" -v sb="$sb" 'BEGIN {
    printf "  plain writer / program %.1f (median)  %.1f (best)   goal >= 20\n", s / p, sb / pb }'
  cd "$top"
done

# The scale rows, in one build whose kg.vorn holds 5,100 nodes: a strip numbered row
# by row, and two plates as gmsh numbers them. NAME, how the mesh is made, kg.vorn's size in
# GB (rounded up), peak memory goal in KB.
echo
df -h "$work"
rangee() {
  local nom=$1 faire=$2 go=$3 but=$4
  d=$work/$nom
  mkdir -p "$d"
  cd "$d"
  echo
  if ! place "$go"; then
    echo "$nom: skipped, less than $((go * 2)) GB free here"
  elif ! eval "$faire" > maillage.msh 2> /dev/null; then
    echo "$nom: skipped, the mesh could not be made (is gmsh installed?)"
  else
    duel "$top/build-5100/kgvorn"
    taille=$(stat -c %s kg.vorn)
    lignes=$(wc -l < kg.vorn)
    rss=$(memoire "$top/build-5100/kgvorn")
    rm -f kg.vorn
    echo "$nom (build -DNBRNDS=5100): $(sed -n 2p maillage.msh) nodes, spread in one triangle $(ecart); kg.vorn $taille bytes, $lignes lines; best / median seconds of $rep runs"
    rapport
    echo "  peak memory goal < $but KB"
  fi
  cd "$top"
}
rangee bande '"$top/build/bench/maillages" bande' 2 100000
rangee rectangle 'gmsh -2 -format msh1 -setnumber lc 2.2 "$top/bench/rectangle.geo" -o /dev/stdout -v 0' 2 40000
rangee trou 'gmsh -2 -format msh1 "$top/bench/trou.geo" -o /dev/stdout -v 0' 1 20000

# The 20,000-node plate, once, in a build for 25,000: 28 GB of kg.vorn, then as many bytes by dd.
if [ "${KGVORN_BENCH_GRAND:-0}" = 1 ]; then
  cmake -S . -B build-25000 -DNBRNDS=25000 -DKGVORN_TESTS=OFF >/dev/null
  cmake --build build-25000 -j "$(nproc)" --target kgvorn >/dev/null
  d=$work/grande
  mkdir -p "$d"
  cd "$d"
  echo
  if [ "$(df -Pk . | awk 'NR == 2 {print $4}')" -lt 30000000 ]; then
    echo "grande: skipped, less than 30 GB free here"
  elif ! gmsh -2 -format msh1 -setnumber lc 0.93 "$top/bench/trou.geo" -o maillage.msh -v 0 > /dev/null 2>&1; then
    echo "grande: skipped, the mesh could not be made (is gmsh installed?)"
  else
    sync
    t0=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/rss" "$top/build-25000/kgvorn" > /dev/null 2>&1
    sync
    t1=$(date +%s%N)
    rss=$(cat "$work/rss")
    taille=$(stat -c %s kg.vorn)
    rm -f kg.vorn
    sync
    t2=$(date +%s%N)
    dd if=/dev/zero of=dd.out bs=1M count="$taille" iflag=count_bytes status=none
    sync
    t3=$(date +%s%N)
    rm -f dd.out
    echo "grande (build -DNBRNDS=25000): $(sed -n 2p maillage.msh) nodes, spread in one triangle $(ecart); kg.vorn $taille bytes; one run each, until on disk"
    awk -v p=$((t1 - t0)) -v d=$((t3 - t2)) -v r="$rss" 'BEGIN {
      printf "  program %.1f s   peak memory %d KB (goal < 100000)\n  dd      %.1f s\n  program / dd %.2f   goal <= 1.2\n", p / 1e9, r, d / 1e9, p / d }'
  fi
  cd "$top"
fi

echo && bash "$top/bench/chargeurs.sh" "$rep"
