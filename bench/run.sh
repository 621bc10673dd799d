#!/usr/bin/env bash
# Times the whole program on the two benchmark meshes, side by side in one run, against
# dd writing as many bytes into the same folder and against the plain stream writer of
# the same matrix; prints best and median wall times, peak memory and the ratios.
#   bash bench/run.sh [repetitions]        (default 5; needs GNU time: apt-get install time)
set -euo pipefail
cd "$(dirname "$0")/.."
rep=${1:-5}
[ -x /usr/bin/time ] || { echo "bench/run.sh needs GNU time (apt-get install time)" >&2; exit 1; }
cmake -S . -B build -DKGVORN_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target kgvorn kgvorn_simple maillages >/dev/null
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

for m in pleine plaque; do
  d=$work/$m
  mkdir -p "$d"
  cd "$d"
  "$top/build/bench/maillages" "$m" > maillage.msh
  "$top/build/kgvorn" > /dev/null
  taille=$(stat -c %s kg.vorn)
  somme=$(md5sum < kg.vorn)
  : > prog.txt; : > dd.txt; : > simple.txt
  # The program and dd alternate; the slow plain writer runs after them, fewer times.
  for ((r = 1; r <= rep; r++)); do
    mesure "$top/build/kgvorn" >> prog.txt
    mesure dd if=/dev/zero of=dd.out bs=1M count="$taille" iflag=count_bytes status=none >> dd.txt
  done
  for ((r = 1; r <= (rep < 3 ? rep : 3); r++)); do
    mesure "$top/build/bench/kgvorn_simple" >> simple.txt
  done
  [ "$(md5sum < kg.vorn)" = "$somme" ] || { echo "$m: the plain writer wrote other bytes" >&2; exit 1; }
  rss=$(memoire "$top/build/kgvorn")
  read -r pb pm < <(stats < prog.txt)
  read -r db dm < <(stats < dd.txt)
  read -r sb sm < <(stats < simple.txt)
  lignes=$(wc -l < kg.vorn)
  echo
  echo "$m: kg.vorn $taille bytes, $lignes lines; best / median seconds of $rep runs (plain writer: $(wc -l < simple.txt))"
  echo "  program       $pb / $pm   peak memory $rss KB"
  echo "  dd            $db / $dm"
  echo "  plain writer  $sb / $sm"
  awk -v p="$pm" -v d="$dm" -v s="$sm" -v pb="$pb" -v db="$db" -v sb="$sb" 'BEGIN {
    printf "  program / dd           %.2f (median)  %.2f (best)   goal <= 1.5\n", p / d, pb / db
    printf "  plain writer / program %.1f (median)  %.1f (best)   goal >= 20\n", s / p, sb / pb }'
  cd "$top"
done
echo && bash "$top/bench/chargeurs.sh" "$rep"
