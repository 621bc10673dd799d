#!/usr/bin/env bash
# The capacities are checked when the build is configured: a value that is not a whole
# number from 1 up to the largest the tables support stops cmake with a message that names
# the setting, the value given and the range.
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
NBRNDS 0 10000000
NBRNDS 19x0 10000000
NBRNDS 10000001 10000000
NBRELTS -5 20000000
NBRELTS 99999999999999999999 20000000
CAS
# The smallest tables configure.
"$cmake" -S "$src" -B "$bin" -DKGVORN_TESTS=OFF -DNBRNDS=1 -DNBRELTS=1 > "$bin.log" 2>&1 ||
  fail "NBRNDS=1 NBRELTS=1 was refused: $(cat "$bin.log")"
echo "the capacities are checked at configure time"
