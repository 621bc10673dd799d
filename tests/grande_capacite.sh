#!/usr/bin/env bash
# A build for a million nodes and two million triangles runs the unit square with the memory
# that mesh touches and leaves the same bytes as the default build; its reader takes a file
# beyond the default build's 64 MiB and refuses one beyond its own limit, before reading it.
#   grande_capacite.sh SOURCE-DIR BUILD-DIR CASE-DIR CXX-COMPILER
set -euo pipefail
rss=
export LC_ALL=C  # the console is ISO-8859-1 bytes
src=$1 bin=$2 cas=$3 cxx=$4
fail() { echo "grande_capacite.sh: $*" >&2; exit 1; }
cmake -S "$src" -B "$bin" -DCMAKE_CXX_COMPILER="$cxx" -DNBRNDS=1000000 -DNBRELTS=2000000 \
  -DKGVORN_TESTS=OFF > "$bin.log"
cmake --build "$bin" --target kgvorn >> "$bin.log"

d=$bin/essai
rm -rf "$d" && mkdir -p "$d" && cd "$d"
cp "$cas/maillage.msh" .
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o rss "$bin/kgvorn" > console 2> erreur || fail "status $? ($(cat erreur))"
  # The tables of this capacity take 1.3 GB of address space; the square touches a few MB
  # of them. Any one table cleared or laid out whole would take 16 MB or more.
  rss=$(cat rss)
  [ "$rss" -lt 20000 ] || fail "peak memory $rss KB for the unit square"
else
  "$bin/kgvorn" > console 2> erreur || fail "status $? ($(cat erreur))"
fi
[ ! -s erreur ] || fail "unexpected message: $(cat erreur)"
for f in console maillage.vorn kg.vorn; do
  cmp -s "$f" "$cas/$f" || fail "$f differs from the default build's"
done

# The square followed by zero bytes up to 65 MiB (a sparse file: nothing is written) is
# read as the square; one byte more than 128 bytes a node and a triangle of the capacity,
# in whole MiB (367), is refused from its size alone.
truncate -s $((65 << 20)) maillage.msh
"$bin/kgvorn" > console 2> erreur || fail "65 MiB refused: $(cat erreur)"
cmp -s kg.vorn "$cas/kg.vorn" || fail "kg.vorn of the 65 MiB file differs"
truncate -s $(((367 << 20) + 1)) maillage.msh
statut=0
"$bin/kgvorn" > console 2> erreur || statut=$?
[ "$statut" = 1 ] || fail "a file of 367 MiB and a byte: status $statut"
printf 'Erreur : maillage.msh d\xE9passe 367 Mo, ce n'"'"'est pas un maillage que ce programme peut lire\n' |
  cmp -s - erreur || fail "unexpected refusal: $(cat erreur)"
echo "million-node build: the unit square gives the default build's bytes${rss:+, peak $rss KB}; file limit 367 MiB"
