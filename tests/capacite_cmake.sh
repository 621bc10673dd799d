#!/usr/bin/env bash
# The capacities are checked when the build is configured: a value that is not a whole
# number from 1 up to the largest the tables support, or two that together make tables
# larger than the program can hold, stop cmake with a message that names the settings, the
# values given and the limit.
#   capacite_cmake.sh SOURCE-DIR SCRATCH-DIR [CMAKE]
set -euo pipefail
src=$1 bin=$2 cmake=${3:-cmake}
fail() { echo "capacite_cmake.sh: $*" >&2; exit 1; }
rm -rf "$bin"
# setting  value     the range its message gives
while read -r nom valeur plage; do
  if "$cmake" -S "$src" -B "$bin" -DKGVORN_TESTS=OFF -DNBRNDS=1900 -DNBRELTS=1700 \
       "-D$nom=$valeur" > "$bin.log" 2>&1; then
    fail "$nom=$valeur was accepted"
  fi
  message=$(tr -s ' \n' ' ' < "$bin.log")
  case $message in
    *"$nom = \"$valeur\": "*"from 1 to $plage"*) ;;
    *) fail "$nom=$valeur: unexpected message: $message" ;;
  esac
done <<'CAS'
NBRNDS 0 7000000
NBRNDS 19x0 7000000
NBRNDS 7000001 7000000
NBRELTS -5 3700000
NBRELTS 99999999999999999999 3700000
CAS
# Both within their ranges, but together beyond what the program can hold.
if "$cmake" -S "$src" -B "$bin" -DKGVORN_TESTS=OFF -DNBRNDS=3000000 -DNBRELTS=3000000 \
     > "$bin.log" 2>&1; then
  fail "NBRNDS=3000000 NBRELTS=3000000 was accepted"
fi
message=$(tr -s ' \n' ' ' < "$bin.log")
case $message in
  *"NBRNDS = 3000000 and NBRELTS = 3000000: the tables would take about 2454 MB"*) ;;
  *) fail "3000000 x 3000000: unexpected message: $message" ;;
esac
# The smallest tables configure, and the largest the capacity test builds.
for c in "1 1" "1000000 2000000"; do
  set -- $c
  "$cmake" -S "$src" -B "$bin" -DKGVORN_TESTS=OFF -DNBRNDS=$1 -DNBRELTS=$2 > "$bin.log" 2>&1 ||
    fail "NBRNDS=$1 NBRELTS=$2 was refused: $(cat "$bin.log")"
done
echo "the capacities are checked at configure time"
