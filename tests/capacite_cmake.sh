#!/usr/bin/env bash
# The limit of kg.vorn is checked when the build is configured: a value that is not a whole
# number from 1 up to the largest supported stops cmake with a message that names the
# setting, the value given and the range.
#   capacite_cmake.sh SOURCE-DIR SCRATCH-DIR [CMAKE]
set -euo pipefail
src=$1 bin=$2 cmake=${3:-cmake}
fail() { echo "capacite_cmake.sh: $*" >&2; exit 1; }
rm -rf "$bin"
for valeur in 0 19x0 7000001 -5 99999999999999999999; do
  if "$cmake" -S "$src" -B "$bin" -DKGVORN_TESTS=OFF "-DNBRNDS=$valeur" > "$bin.log" 2>&1; then
    fail "NBRNDS=$valeur was accepted"
  fi
  message=$(tr -s ' \n' ' ' < "$bin.log")
  case $message in
    *"NBRNDS = \"$valeur\": "*"from 1 to 7000000"*) ;;
    *) fail "NBRNDS=$valeur: unexpected message: $message" ;;
  esac
done
# The smallest and the largest configure.
for valeur in 1 7000000; do
  "$cmake" -S "$src" -B "$bin" -DKGVORN_TESTS=OFF -DNBRNDS=$valeur > "$bin.log" 2>&1 ||
    fail "NBRNDS=$valeur was refused: $(cat "$bin.log")"
done
echo "the limit of kg.vorn is checked at configure time"
