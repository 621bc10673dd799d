#!/usr/bin/env bash
# Times the whole program on the two benchmark meshes, side by side in one run, against
# dd writing as many bytes into the same folder and against the plain stream writer of
# the same matrix; prints best and median wall times, peak memory and the ratios. Then the
# scale rows: a build for 5,000 nodes on a 4,900-node strip (kg.vorn of 1.6 GB, against dd,
# skipped when the disk has no room for it twice), and a build for 30,000 nodes on the unit
# square (peak memory, and the same bytes as the default build).
#   bash bench/run.sh [repetitions]        (default 5; needs GNU time: apt-get install time)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-5}
[ -x /usr/bin/time ] || { echo "bench/run.sh needs GNU time (apt-get install time)" >&2; exit 1; }
cmake -S . -B build -DKGVORN_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target kgvorn kgvorn_simple maillages >/dev/null
for n in 5000 30000; do
  e=$([ $n = 5000 ] && echo 5000 || echo 1700)
  cmake -S . -B build-$n -DNBRNDS=$n -DNBRELTS=$e -DKGVORN_TESTS=OFF >/dev/null
  cmake --build build-$n -j "$(nproc)" --target kgvorn >/dev/null
done
top=$PWD
work=$top/build/bench-run
rm -rf "$work" && mkdir -p "$work"

# Wall time of one command, in microseconds. Each starts with no dirty pages pending, so
# that none pays for the writeback of the one before.
mesure() {
  local t0 t1
  sync
  t0=$(date +%s%N)
  "$@" > /dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}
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
}
rapport() {  # the lines of one row: NAME, what the program and dd took, peak memory
  echo "  program       $pb / $pm   peak memory $rss KB"
  echo "  dd            $db / $dm"
  awk -v p="$pm" -v d="$dm" -v pb="$pb" -v db="$db" 'BEGIN {
    printf "  program / dd           %.2f (median)  %.2f (best)   goal <= 1.5\n", p / d, pb / db }'
}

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

# The scale row: 4,900 nodes in a build for 5,000. kg.vorn and dd's file take 1.6 GB each.
d=$work/bande
mkdir -p "$d"
cd "$d"
echo
df -h .
if [ "$(df -Pk . | awk 'NR == 2 {print $4}')" -lt 4000000 ]; then
  echo "bande: skipped, less than 4 GB free here"
else
  "$top/build/bench/maillages" bande > maillage.msh
  duel "$top/build-5000/kgvorn"
  taille=$(stat -c %s kg.vorn)
  lignes=$(wc -l < kg.vorn)
  rss=$(memoire "$top/build-5000/kgvorn")
  rm -f kg.vorn
  echo "bande (build -DNBRNDS=5000 -DNBRELTS=5000): kg.vorn $taille bytes, $lignes lines; best / median seconds of $rep runs"
  rapport
  echo "  peak memory goal < 100000 KB"
fi
cd "$top"

# A build for 30,000 nodes (58 GB of address space for k) on the unit square.
cd "$work/carre"
mkdir -p defaut
"$top/build/kgvorn" > defaut/console && cp kg.vorn maillage.vorn defaut/
rss=$(/usr/bin/time -f "%M" -o "$work/rss" "$top/build-30000/kgvorn" > console 2>&1 && cat "$work/rss")
meme="the same bytes"
for f in console maillage.vorn kg.vorn; do cmp -s $f defaut/$f || meme="OTHER BYTES"; done
echo
echo "unit square, build -DNBRNDS=30000: peak memory $rss KB (goal < 20000); console, maillage.vorn, kg.vorn: $meme as the default build"
cd "$top"

echo && bash "$top/bench/chargeurs.sh" "$rep"
