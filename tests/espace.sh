#!/usr/bin/env bash
# k is held by its non-zeros in tables sized from the capacity, which the program has from
# its start: nothing is reserved or allocated later, so the default build runs the unit
# square within 100,000 KB of address space (the dense table it once reserved took 233 MB)
# and leaves the expected bytes.
#   espace.sh PROGRAM CASE-DIR SCRATCH-DIR
set -euo pipefail
export LC_ALL=C  # the console is ISO-8859-1 bytes
prog=$1 cas=$2 d=$3
fail() { echo "espace.sh: $*" >&2; exit 1; }

rm -rf "$d" && mkdir -p "$d" && cd "$d"
cp "$cas/maillage.msh" .
statut=0
( ulimit -v 100000; exec "$prog" ) > console 2> erreur || statut=$?
[ "$statut" = 0 ] || fail "status $statut (stderr: $(head -c 300 erreur))"
[ ! -s erreur ] || fail "unexpected message: $(head -c 300 erreur)"
for f in console maillage.vorn kg.vorn; do
  cmp -s "$f" "$cas/$f" || fail "$f differs from the expected one"
done
echo "100,000 KB of address space: the unit square runs and gives the expected bytes"
