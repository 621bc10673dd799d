#!/usr/bin/env bash
# A build for 30,000 nodes (a table k of 58 GB of address space) runs the unit square with
# the memory that mesh touches and leaves the same bytes as the default build.
#   grande_capacite.sh SOURCE-DIR BUILD-DIR CASE-DIR CXX-COMPILER
set -euo pipefail
export LC_ALL=C  # the console is ISO-8859-1 bytes
src=$1 bin=$2 cas=$3 cxx=$4
fail() { echo "grande_capacite.sh: $*" >&2; exit 1; }
cmake -S "$src" -B "$bin" -DCMAKE_CXX_COMPILER="$cxx" -DNBRNDS=30000 -DKGVORN_TESTS=OFF \
  > "$bin.log"
cmake --build "$bin" --target kgvorn >> "$bin.log"

d=$bin/essai
rm -rf "$d" && mkdir -p "$d" && cd "$d"
cp "$cas/maillage.msh" .
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o rss "$bin/kgvorn" > console 2> erreur || fail "status $? ($(cat erreur))"
  # Touching the whole table would take 58 GB; the square needs a few MB.
  [ "$(cat rss)" -lt 20000 ] || fail "peak memory $(cat rss) KB for the unit square"
else
  "$bin/kgvorn" > console 2> erreur || fail "status $? ($(cat erreur))"
fi
[ ! -s erreur ] || fail "unexpected message: $(cat erreur)"
for f in console maillage.vorn kg.vorn; do
  cmp -s "$f" "$cas/$f" || fail "$f differs from the default build's"
done
echo "30,000-node build: the unit square gives the default build's bytes${rss:+, peak $(cat rss 2>/dev/null) KB}"
